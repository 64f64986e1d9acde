#pragma once
// A fresh main form over a fresh database in its own program folder (ProgrammaDb), for the
// tests of the menus and the activation. Message boxes are scripted; nothing is shared
// between tests.

#include "platform/paths.h"
#include "app/forminiziale.h"
#include "platform/dialogs.h"
#include "programmadb.h"

#include <QApplication>
#include <QVariantMap>

struct FormConDb {
    FormConDb() : db(nomeUnico())
    {
        QApplication::setQuitOnLastWindowClosed(false);
        EXPECT_EQ(DM, &dm);
        form.EXE_DIR = home;
        form.argomentiProgramma = {"tarvisk"};
        // No update service: the update check of an activation ends at once.
        platform::setSetting("Aggiornamento/Servizio", QString());
    }
    FormConDb(const FormConDb&) = delete;
    FormConDb& operator=(const FormConDb&) = delete;

    // Writes columns of the configuration row.
    void config(const QVariantMap& values)
    {
        QList<QPair<QString, QVariant>> list;
        for (auto it = values.begin(); it != values.end(); ++it)
            list.append({it.key(), it.value()});
        db.config(list);
    }
    // Company data, serial number and a valid VAT number: an official test may start.
    void datiCompleti()
    {
        config({{"RAGIONESOCIALE", "Officina"}, {"PARTITAIVA", "00743110157"}, {"CODICEIMPRESA", "12345"},
                {"INDIRIZZO", "Via Roma 1"}, {"CITTA", "Milano"}, {"CAP", "20100"}, {"PROV", "MI"},
                {"TELEFONO", "02123456"}, {"RESPONSABILE", "Rossi"}, {"NUMSERIE", "SN1"}});
    }
    QString configString(const char* column) { return db.conf(column); }

    static QString nomeUnico()
    {
        static int n = 0;
        return QString("prog%1").arg(++n);
    }

    ProgrammaDb db;   // destroyed last: the form and the scripts go first
    platform::DialogScript dialogs;
    const QString& home = db.home;
    TDM& dm = db.dm;
    TFORMINIZIALE form;
};
