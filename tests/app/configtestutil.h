#pragma once
// The fixture of the main form's configuration routines.

#include "app/forminiziale.h"
#include "programmadb.h"

#include <gtest/gtest.h>

#include <memory>

namespace configtest {

// The program folder and database of ProgrammaDb, with a main form that has not run its
// start-up, so the configuration routines that are form methods can be called one by one.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<ProgrammaDb>(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dm = &db->dm;
        home = db->home;
        dataDir = db->dataDir;
        form = std::make_unique<TFORMINIZIALE>();
        form->EXE_DIR = home;
        form->DATA_DIR = dataDir;
    }

    void TearDown() override
    {
        form.reset();
        db.reset();
    }

    void config(const QList<QPair<QString, QVariant>>& values) { db->config(values); }
    QString conf(const char* column) { return db->conf(column); }
    void modello(const QString& codice, int paese, int tiposcheda, int tipopfr, const QString& descrizione = {},
                 const QString& omologazione = {})
    {
        db->modello(codice, paese, tiposcheda, tipopfr, descrizione, omologazione);
    }
    QStringList storeEntries() { return db->storeEntries(); }

    std::unique_ptr<ProgrammaDb> db;
    TDM* dm = nullptr;
    QString home, dataDir;
    std::unique_ptr<TFORMINIZIALE> form;
};

} // namespace configtest
