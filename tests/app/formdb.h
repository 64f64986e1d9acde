#pragma once
// A fresh main form over a fresh database in its own program folder, for the tests of the
// menus and the activation. Message boxes are scripted; nothing is shared between tests.

#include "platform/paths.h"
#include "store/database.h"
#include "store/dm.h"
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
        // The program folder of this form alone: the start-up (when a test shows the form)
        // finds the same folder and database.
        home = testutil::freshDir("prog");
        m_previousHome = qgetenv("TARVISK_HOME");
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        dm.setDatabaseFolder(home + "/DATABASX");
        QString error;
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
        EXPECT_TRUE(dm.CONFIGURAZIONE.open()) << dm.CONFIGURAZIONE.lastError().toStdString();
        EXPECT_TRUE(dm.TABELLA.open()) << dm.TABELLA.lastError().toStdString();
        EXPECT_EQ(DM, &dm);
        form.EXE_DIR = home;
        form.argomentiProgramma = {"tarvisk"};
        // No update service: the update check of an activation ends at once.
        platform::setSetting("Aggiornamento/Servizio", QString());
    }
    ~FormConDb() { qputenv("TARVISK_HOME", m_previousHome); }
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

    QByteArray m_previousHome;   // restored last, after the form and the database
    platform::DialogScript dialogs;
    QString home;
    TDM dm;
    TFORMINIZIALE form;
};
