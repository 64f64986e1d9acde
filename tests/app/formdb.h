#pragma once
// A fresh main form over a fresh database in its own program folder, for the tests of the
// menus and the activation. Message boxes are scripted; nothing is shared between tests.

#include "app/database.h"
#include "app/dm.h"
#include "app/forminiziale.h"
#include "platform/dialogs.h"
#include "testutil.h"

#include <QApplication>
#include <QVariantMap>
#include <gtest/gtest.h>

struct FormConDb {
    FormConDb()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        home = testutil::freshDir("prog");
        dm.setDatabaseFolder(home + "/DATABASX");
        QString error;
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
        EXPECT_TRUE(dm.CONFIGURAZIONE.open()) << dm.CONFIGURAZIONE.lastError().toStdString();
        EXPECT_TRUE(dm.TABELLA.open()) << dm.TABELLA.lastError().toStdString();
        DM = &dm;
        form.EXE_DIR = home;
        form.argomentiProgramma = {"tarvisk"};
    }
    ~FormConDb() { DM = nullptr; }
    FormConDb(const FormConDb&) = delete;
    FormConDb& operator=(const FormConDb&) = delete;

    // Writes columns of the configuration row.
    void config(const QVariantMap& values)
    {
        TDBTable& c = dm.CONFIGURAZIONE;
        ASSERT_TRUE(c.edit()) << c.lastError().toStdString();
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(c.fieldByName(it.key()).setValue(it.value())) << it.key().toStdString();
        ASSERT_TRUE(c.post()) << c.lastError().toStdString();
    }
    // Company data, serial number and a valid VAT number: an official test may start.
    void datiCompleti()
    {
        config({{"RAGIONESOCIALE", "Officina"}, {"PARTITAIVA", "00743110157"}, {"CODICEIMPRESA", "12345"},
                {"INDIRIZZO", "Via Roma 1"}, {"CITTA", "Milano"}, {"CAP", "20100"}, {"PROV", "MI"},
                {"TELEFONO", "02123456"}, {"RESPONSABILE", "Rossi"}, {"NUMSERIE", "SN1"}});
    }
    QString configString(const char* column) { return dm.CONFIGURAZIONE.fieldByName(column).asString(); }

    platform::DialogScript dialogs;
    QString home;
    TDM dm;
    TFORMINIZIALE form;
};
