// Dialog scripting, the registry stand-in, the settings file and the single-instance lock.
#include "platform/dialogs.h"
#include "platform/instancelock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Registry;

TEST(Dialogs, ScriptAnswersAndRecords)
{
    platform::DialogScript script;
    // Answers are queued before the calls they serve; the message box takes the button and the
    // input query takes the text.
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
    // The record holds the message of a message box but the prompt of an input query, the second
    // argument: "Codice" and "p", not the captions "Modello" and "c".
    EXPECT_EQ(script.texts(), QStringList({"Continuare?", "Codice", "x", "p"}));
}

TEST(Settings, TheFileHoldingThePasswordIsTheOwnersOnly)
{
    const QString path = platform::dataFolder() + "/settings.ini";
    const QFileDevice::Permissions altri = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                           | QFileDevice::WriteOther;
    // Two starting points: no file, so that setSetting creates it, and a file that others can
    // already read, whose rights must be narrowed.
    for (const bool esisteGia : {false, true}) {
        SCOPED_TRACE(esisteGia);
        QFile::remove(path);
        if (esisteGia) {
            testutil::writeFile(path, "[Ports]\r\nCOM1=/dev/ttyS0\r\n");
            // The right to read is added explicitly, so this round does not depend on the
            // process's default file mode.
            ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
        }
        platform::setSetting("Database/Password", "segreta");
        EXPECT_EQ(platform::setting("Database/Password").toString(), "segreta");
        // None of the four group and other bits may remain; the execute bits are not looked at.
        EXPECT_FALSE(QFile::permissions(path) & altri);
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    }
    // The file lies in the data folder, outside this test's own scope, so it is removed lest a
    // later test read these settings.
    QFile::remove(path);
}

TEST(Registry, KeysPerHive)
{
    // Backslashes at either end of a key path do not count. The two hives hold different data
    // under the same key and name, so a mix-up of the roots would show in the reads below.
    Registry::writeString(Registry::Root::LocalMachine, "\\Software\\Orvane\\", "CAP", "20100");
    Registry::writeString(Registry::Root::CurrentUser, "Software\\Orvane", "CAP", "00100");
    EXPECT_EQ(Registry::readString(Registry::Root::LocalMachine, "Software\\Orvane", "CAP"), "20100");
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, "\\Software\\Orvane", "CAP"), "00100");
    EXPECT_TRUE(Registry::keyExists(Registry::Root::CurrentUser, "Software\\Orvane"));
    EXPECT_FALSE(Registry::keyExists(Registry::Root::CurrentUser, "Software\\Other"));
    // The key exists but the value does not: the caller's default comes back.
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, "Software\\Orvane", "Fax", "none"), "none");
    Registry::deleteKey(Registry::Root::CurrentUser, "Software\\Orvane");
    EXPECT_FALSE(Registry::valueExists(Registry::Root::CurrentUser, "Software\\Orvane", "CAP"));
}

TEST(Registry, KeyPathsAndValueNamesIgnoreCase)
{
    const auto hklm = Registry::Root::LocalMachine;
    ASSERT_TRUE(Registry::writeString(hklm, "Software\\Orvane\\DatiAziendali", "RagioneSociale", "Officina"));
    EXPECT_EQ(Registry::readString(hklm, "SOFTWARE\\orvane\\datiaziendali", "ragionesociale"), "Officina");
    EXPECT_TRUE(Registry::keyExists(hklm, "software\\ORVANE"));
    // Forward slashes are taken as separators too.
    EXPECT_TRUE(Registry::valueExists(hklm, "Software/Orvane/DATIAZIENDALI", "RAGIONESOCIALE"));
    // A write in other case replaces the value; it does not add a second one.
    ASSERT_TRUE(Registry::writeString(hklm, "SOFTWARE\\ORVANE\\DATIAZIENDALI", "ragionesociale", "Nuova"));
    ASSERT_TRUE(Registry::writeString(hklm, "software\\orvane\\datiaziendali", "Cap", "20100"));
    // The name keeps the spelling of its first write, though the later write in lower case
    // replaced the data. Cap was written last and is listed first.
    EXPECT_EQ(Registry::valueNames(hklm, "Software\\Orvane\\DatiAziendali"), QStringList({"Cap", "RagioneSociale"}));
    // Data come in the order of valueNames, so the two lists can be paired by index.
    EXPECT_EQ(Registry::values(hklm, "Software\\Orvane\\DatiAziendali"), QStringList({"20100", "Nuova"}));
    Registry::deleteValue(hklm, "software\\orvane\\datiaziendali", "CAP");
    EXPECT_FALSE(Registry::valueExists(hklm, "Software\\Orvane\\DatiAziendali", "Cap"));
    // Deleting a key in other case takes the keys below it.
    Registry::deleteKey(hklm, "SOFTWARE\\ORVANE");
    EXPECT_FALSE(Registry::keyExists(hklm, "Software\\Orvane\\DatiAziendali"));
    // Data that would forge a line is refused.
    EXPECT_FALSE(Registry::writeString(hklm, "Software\\Orvane", "X", "a\r\n[HKEY_CURRENT_USER\\Y]"));
    // The refused data carried a key header for the other hive; stored as it stood, it could have
    // been read back as a key of its own.
    EXPECT_FALSE(Registry::keyExists(Registry::Root::CurrentUser, "Y"));
}

TEST(InstanceLock, SecondOwnerIsRefusedWhileTheFirstHoldsIt)
{
    // Both lock objects use the same folder and name, and first stays in scope to the end, so it
    // still holds the lock when second asks.
    platform::InstanceLock first(testutil::home(), "TESTMUTEX");
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.tryAcquire());   // the owner may ask again
    // A second lock object stands in for another process in the same one: QLockFile
    // refuses it because the file is held.
    platform::InstanceLock second(testutil::home(), "TESTMUTEX");
    EXPECT_FALSE(second.tryAcquire());
}
