// Dialog scripting, the registry stand-in and the single-instance lock.
#include "platform/dialogs.h"
#include "platform/instancelock.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

using platform::Registry;

TEST(Dialogs, ScriptAnswersAndRecords)
{
    platform::DialogScript script;
    script.answer(QMessageBox::No);
    script.answerText("K2353", true);
    EXPECT_EQ(platform::messageBox("Continuare?", "Domanda", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    QString v = "old";
    EXPECT_TRUE(platform::inputQuery("Modello", "Codice", v));
    EXPECT_EQ(v, "K2353");
    // Unscripted calls take the first button offered; a cancelled input keeps the value.
    EXPECT_EQ(platform::messageBox("x", "", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    EXPECT_FALSE(platform::inputQuery("c", "p", v));
    EXPECT_EQ(v, "K2353");
    EXPECT_EQ(script.texts(), QStringList({"Continuare?", "Codice", "x", "p"}));
}

TEST(Registry, KeysPerHive)
{
    Registry::writeString(Registry::Root::LocalMachine, "\\Software\\Orvane\\", "CAP", "20100");
    Registry::writeString(Registry::Root::CurrentUser, "Software\\Orvane", "CAP", "00100");
    EXPECT_EQ(Registry::readString(Registry::Root::LocalMachine, "Software\\Orvane", "CAP"), "20100");
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, "\\Software\\Orvane", "CAP"), "00100");
    EXPECT_TRUE(Registry::keyExists(Registry::Root::CurrentUser, "Software\\Orvane"));
    EXPECT_FALSE(Registry::keyExists(Registry::Root::CurrentUser, "Software\\Other"));
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, "Software\\Orvane", "Fax", "none"), "none");
    Registry::deleteKey(Registry::Root::CurrentUser, "Software\\Orvane");
    EXPECT_FALSE(Registry::valueExists(Registry::Root::CurrentUser, "Software\\Orvane", "CAP"));
}

TEST(InstanceLock, SecondOwnerIsRefusedWhileTheFirstHoldsIt)
{
    platform::InstanceLock first("TESTMUTEX");
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.tryAcquire());   // the owner may ask again
    // A second lock object stands in for another process in the same one: QLockFile
    // refuses it because the file is held.
    platform::InstanceLock second("TESTMUTEX");
    EXPECT_FALSE(second.tryAcquire());
}
