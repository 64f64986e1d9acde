#pragma once
// A program folder of its own per test, with a database brought to the current structure,
// a data module pointed at it (configuration row and model table open) and a main form
// that has not run its start-up, so the configuration routines can be called one by one.

#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in the failure messages (declared before GoogleTest sees QString).
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << "\n}";
}

#include "store/database.h"
#include "store/dm.h"
#include "app/forminiziale.h"
#include "store/parameterstore.h"
#include "testutil.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace configtest {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own program folder right under the process's temporary folder (the
        // test main's), whatever another test left in TARVISK_HOME: the configuration's
        // folder columns hold at most 100 characters.
        processHome = qgetenv("TARVISK_HOME");
        home = QDir::tempPath() + "/" +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        dataDir = home + "/DATABASX";
        QDir().mkpath(dataDir);
        dm = std::make_unique<TDM>();
        dm->setDatabaseFolder(dataDir);
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(*dm));
        ASSERT_TRUE(dm->CONFIGURAZIONE.open());
        ASSERT_TRUE(dm->TABELLA.open());
        ASSERT_TRUE(dm->MESSAGETEXT.open());
        ASSERT_TRUE(dm->LANGUAGE.open());
        ASSERT_TRUE(dm->TARATURA.open());
        form = std::make_unique<TFORMINIZIALE>();
        form->EXE_DIR = home;
        form->DATA_DIR = dataDir;
    }

    void TearDown() override
    {
        store.reset();
        form.reset();
        dm.reset();
        qputenv("TARVISK_HOME", processHome);
    }

    // Sets columns of the configuration row.
    void config(const QList<QPair<QString, QVariant>>& values)
    {
        TDBTable& conf = dm->CONFIGURAZIONE;
        conf.first();
        ASSERT_TRUE(conf.edit());
        for (const auto& [col, value] : values)
            ASSERT_TRUE(conf.fieldByName(col).setValue(value)) << col.toStdString();
        ASSERT_TRUE(conf.post()) << conf.lastError().toStdString();
    }

    QString conf(const char* column) { return dm->CONFIGURAZIONE.fieldByName(column).asString(); }

    // Adds a row to the model table.
    void modello(const QString& codice, int paese, int tiposcheda, int tipopfr, const QString& descrizione = {},
                 const QString& omologazione = {})
    {
        TDBTable& t = dm->TABELLA;
        ASSERT_TRUE(t.append());
        t.fieldByName("MODELLO").setValue(codice);
        t.fieldByName("PAESE").setValue(paese);
        t.fieldByName("TIPOSCHEDA").setValue(tiposcheda);
        t.fieldByName("TIPOPFR").setValue(tipopfr);
        t.fieldByName("DESCRIZIONE").setValue(descrizione);
        t.fieldByName("OMOLOGAZIONE").setValue(omologazione);
        t.fieldByName("OMOLOGAZIONE2R").setValue(omologazione.isEmpty() ? QString() : omologazione + "-2R");
        t.fieldByName("OMOLOGAZIONE34").setValue(omologazione.isEmpty() ? QString() : omologazione + "-34");
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }

    // Every entry of the parameter store, as "section/entry=value", in store order.
    QStringList storeEntries()
    {
        // One store object for the test: it keeps the derived keys.
        if (!store)
            store = std::make_unique<ParameterStore>(*dm);
        QList<ParameterStore::Entry> all;
        EXPECT_TRUE(store->entries(&all));
        QStringList out;
        for (const auto& e : all)
            out << e.section + "/" + e.entry + "=" + e.value;
        return out;
    }

    QByteArray processHome;
    QString home, dataDir;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFORMINIZIALE> form;
    std::unique_ptr<ParameterStore> store;
};

} // namespace configtest
