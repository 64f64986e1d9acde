#pragma once
// A program folder of its own with a database brought to the current structure and a data
// module pointed at it (configuration row, model table, texts, languages and calibration
// open): what the tests of the program state, the configuration routines and the main form
// build on. TARVISK_HOME points at the folder for the object's life. Only tests that link
// the store include this.

// Readable texts in the failure messages (declared before GoogleTest sees QString).
#include "stampa.h"

#include "store/database.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "testutil.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <memory>

// Empties the models and limits tables of the reference data a new database gets, for a
// test that fills them with rows of its own and locates those.
inline void senzaDatiRiferimento(TDM& dm)
{
    for (const char* t : {"Tabella", "LIMITI"})
        EXPECT_TRUE(QSqlQuery(dm.database()).exec(QString("DELETE FROM \"%1\"").arg(t))) << t;
}

// Sets columns of the configuration row of `dm` (open).
inline void scriviConfigurazione(TDM& dm, const QList<QPair<QString, QVariant>>& values)
{
    TDBTable& c = dm.CONFIGURAZIONE;
    c.first();
    ASSERT_TRUE(c.edit()) << c.lastError().toStdString();
    for (const auto& [col, value] : values)
        ASSERT_TRUE(c.fieldByName(col).setValue(value)) << col.toStdString();
    ASSERT_TRUE(c.post()) << c.lastError().toStdString();
}

class ProgrammaDb {
public:
    // `nome`: the folder right under the process's temporary folder (the configuration's
    // folder columns hold at most 100 characters); emptied first.
    explicit ProgrammaDb(const QString& nome)
        : m_previousHome(qgetenv("TARVISK_HOME")), home(QDir::tempPath() + "/" + nome), dataDir(home + "/DATABASX")
    {
        QDir(home).removeRecursively();
        QDir().mkpath(dataDir);
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        dm.setDatabaseFolder(dataDir);
        QString error;
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
        senzaDatiRiferimento(dm);
        for (TDBTable* t : {&dm.CONFIGURAZIONE, &dm.TABELLA, &dm.MESSAGETEXT, &dm.LANGUAGE, &dm.TARATURA})
            EXPECT_TRUE(t->open()) << t->lastError().toStdString();
    }
    ~ProgrammaDb() { qputenv("TARVISK_HOME", m_previousHome); }
    ProgrammaDb(const ProgrammaDb&) = delete;
    ProgrammaDb& operator=(const ProgrammaDb&) = delete;

    // Sets columns of the configuration row.
    void config(const QList<QPair<QString, QVariant>>& values) { scriviConfigurazione(dm, values); }
    QString conf(const char* column) { return dm.CONFIGURAZIONE.fieldByName(column).asString(); }

    // Adds a row to the model table.
    void modello(const QString& codice, int paese, int tiposcheda, int tipopfr, const QString& descrizione = {},
                 const QString& omologazione = {})
    {
        TDBTable& t = dm.TABELLA;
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

    // The parameter store of this database; one object, which keeps the derived keys.
    ParameterStore& store()
    {
        if (!m_store)
            m_store = std::make_unique<ParameterStore>(dm);
        return *m_store;
    }
    // Every entry of the parameter store, as "section/entry=value", in store order.
    QStringList storeEntries()
    {
        QList<ParameterStore::Entry> all;
        EXPECT_TRUE(store().entries(&all));
        QStringList out;
        for (const auto& e : all)
            out << e.section + "/" + e.entry + "=" + e.value;
        return out;
    }

private:
    QByteArray m_previousHome;   // restored last
    std::unique_ptr<ParameterStore> m_store;

public:
    const QString home;
    const QString dataDir;
    TDM dm;
};
