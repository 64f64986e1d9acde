#pragma once
// The program state over a fresh database (ProgrammaDb), with no window: the fixture of the
// plain routines of the program state (folders, factory parameters, board parameters).

#include "programmadb.h"

#include "stato/programma.h"

#include <gtest/gtest.h>

#include <memory>

class StatoDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<ProgrammaDb>(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        p.EXE_DIR = db->home;
        p.DATA_DIR = db->dataDir;
    }
    void TearDown() override { db.reset(); }

    void config(const QList<QPair<QString, QVariant>>& values) { db->config(values); }
    QString conf(const char* column) { return db->conf(column); }
    QStringList storeEntries() { return db->storeEntries(); }
    TDBTable& configurazione() { return db->dm.CONFIGURAZIONE; }

    std::unique_ptr<ProgrammaDb> db;
    TPROGRAMMA p;
};
