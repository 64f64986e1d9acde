// TEST UFFICIALE through the main form: the pending bookings, the booking that passes the
// formal check, the vehicle entry form, and what follows it: the list again while the
// configuration's VISELENCO is on and each test ends, the end of the program in protocol
// 200 once the test's result is delivered or its booking gone, and the weather data the
// entry form refuses when they are older than the program's clock allows.
#include "../vehicle/dativerifica.h"
#include "app/formdirveicoli.h"
#include "app/formerroriformali.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "formdb.h"
#include "platform/clock.h"
#include "testutil.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
// Far from the day the tests run: only the program's clock makes the weather recent.
const QDateTime kAdesso(QDate(2031, 2, 3), QTime(10, 30, 0));

// A main form started on a program folder with the rule data of the formal check and one
// booking "B0000001" waiting in protocol `versione`.
struct Ufficiale {
    explicit Ufficiale(int versione)
    {
        // (the test's own folder, thrown away: written without waiting for the disk)
        QSqlQuery(f.dm.database()).exec("PRAGMA synchronous = OFF");
        f.datiCompleti();
        f.config({{"VERSIONEMCTC", QString::number(versione)}});
        f.form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.form));
        QCoreApplication::processEvents();   // the first activation
        TFORMINIZIALE& p = f.form;
        p.MCTC_DIR_IN_PFR = testutil::freshDir("in");
        p.MCTC_DIR_OUT_PFR = testutil::freshDir("out");
        p.DIR_METEO = testutil::freshDir("meteo");
        p.TIPOPFR = 1;
        p.TIPOIMPIANTO = "AUTO";
        EXPECT_EQ(p.VERSIONE_FIRMWARE, versione);
        EXPECT_TRUE(dativerifica::costruisci(p.EXE_DIR, kDati));
        prenotazione = versione == 100 ? scriviAcc() : dativerifica::prenotazione(kDati, "auto.AC2", p.MCTC_DIR_IN_PFR, "B0000001", [](const QByteArray& riga) {
                               // accepted today
                               return riga.startsWith("DataAccettazione=")
                                          ? "DataAccettazione=" + kAdesso.date().toString("ddMMyyyy").toLatin1()
                                          : riga;
                           });
        EXPECT_FALSE(prenotazione.isEmpty());
    }
    QString scriviAcc()
    {
        const QString path = f.form.MCTC_DIR_IN_PFR + "/B0000001.ACC";
        testutil::writeFile(path, "[Prenotazione]\r\nCognomeDenominazione=Rossi\r\n[DatiLibrettoVeicolo]\r\n"
                                  "Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nDescrizioneVeicolo=AUTOVETTURA\r\n");
        return path;
    }
    // A weather station's file in the weather folder whose measurement ended `minuti`
    // minutes before the clock.
    void meteo(int minuti)
    {
        const QTime fine = kAdesso.time().addSecs(-60 * minuti);
        testutil::writeFile(f.form.DIR_METEO + "/METEO.MET",
                            "[ValoriAmbientali]\r\nTempAmbiente=21\r\nUmiditaRelativa=55\r\nPressAtmosferica=101.3\r\n"
                            "VelocitaVento=2\r\nDataMisura=" + kAdesso.date().toString("ddMMyyyy").toLatin1()
                                + "\r\nInizioMisura=" + fine.addSecs(-60).toString("HHmmss").toLatin1()
                                + "\r\nFineMisura=" + fine.toString("HHmmss").toLatin1() + "\r\n");
    }
    platform::ManualClock clock{kAdesso};
    platform::ScopedClock usa{clock};
    FormConDb f;
    QString prenotazione;
};

// The operator: sees each modal window once as it opens, records its class and acts on it
// (`azione`), after the timer's turn, so a window the action opens gets its own turn.
class Operatore {
public:
    explicit Operatore(std::function<void(QWidget*)> azione) : m_azione(std::move(azione))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == m_visto)
                return;
            m_visto = w;
            classi << w->metaObject()->className();
            QTimer::singleShot(0, w, [this, w] { m_azione(w); });
        });
        m_timer.start();
    }
    QStringList classi;

private:
    std::function<void(QWidget*)> m_azione;
    QPointer<QWidget> m_visto;
    QTimer m_timer;
};

} // namespace

// The official test's loop: after the entry form, PROVAUFFICIALE is cleared; with VISELENCO
// a test that ended (the entry form closed with OK) shows the pending bookings again; in
// protocol 200 the program ends when the result file is in the output folder or the booking
// left the input folder, and stays otherwise.
TEST(ProvaUfficiale, LoopAndEndOfTheProgram)
{
    enum class Esito { Annullata, Terminata, TerminataConPfr, PrenotazioneTolta };
    const QStringList una{"TFORMDIRVEICOLI", "TFORMINSERIMENTO"};
    struct Caso {
        const char* nome;
        int nuovoProgramma;     // a fresh program in this protocol, else 0: the one before
        bool elenco;            // VISELENCO
        Esito esito;
        QStringList finestre;   // the entry form's run, then the list again when it repeats
        bool programmaChiuso;
    } casi[] = {
        {"cancelled entry, protocol 200", 200, true, Esito::Annullata, una, false},
        {"test ended, list on", 0, true, Esito::Terminata, una + QStringList{"TFORMDIRVEICOLI"}, false},
        {"test ended, list off, booking still there", 0, false, Esito::Terminata, una, false},
        {"result delivered", 0, false, Esito::TerminataConPfr, una, true},
        {"booking taken away", 200, false, Esito::PrenotazioneTolta, una, true},
        {"result delivered, protocol 100", 100, false, Esito::TerminataConPfr, una, false},
    };
    std::unique_ptr<Ufficiale> u;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.nuovoProgramma) {
            u.reset();
            u = std::make_unique<Ufficiale>(c.nuovoProgramma);
        }
        TFORMINIZIALE& p = u->f.form;
        u->f.config({{"VISELENCO", c.elenco}});
        QList<bool> ufficiale;   // PROVAUFFICIALE while each window was open
        QString targa;           // the entry form's plate
        int elenchi = 0;
        Operatore modali([&](QWidget* w) {
            ufficiale << p.PROVAUFFICIALE;
            if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w)) {
                // The booking is confirmed the first time; the second list is cancelled.
                if (elenchi++ == 0)
                    elenco->OKBTN->click();
                else
                    elenco->reject();
            } else if (auto* errori = qobject_cast<TFORMERRORIFORMALI*>(w)) {
                ADD_FAILURE() << errori->ELENCOERRORI.toStdString();
                errori->reject();
            } else if (auto* form = qobject_cast<TFORMINSERIMENTO*>(w)) {
                targa = form->EDTARGA->text();
                // The test form delivers its result and the booking, or the operator cancels.
                if (c.esito == Esito::TerminataConPfr)
                    testutil::writeFile(p.MCTC_DIR_OUT_PFR + "/B0000001.PFR", "[ProvaFreni]\r\n");
                if (c.esito == Esito::PrenotazioneTolta)
                    QFile::remove(u->prenotazione);
                if (c.esito == Esito::Annullata)
                    form->ANNULLABTN->click();
                else
                    form->accept();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                ADD_FAILURE() << d->metaObject()->className();
                d->reject();
            }
        });
        p.TESTUFFICIALE->click();
        EXPECT_EQ(modali.classi, c.finestre);
        // Official while the list and the entry form are open; not after the entry form,
        // until a list opens again.
        EXPECT_EQ(ufficiale, QList<bool>(c.finestre.size(), true));
        EXPECT_EQ(p.PROVAUFFICIALE, c.finestre.size() == 3);
        EXPECT_EQ(p.PROTOCOLLO, c.finestre.size() == 3 ? QString() : QString("B0000001"));
        // The entry form showed the booking.
        EXPECT_EQ(targa, "AB123CD");
        EXPECT_EQ(p.VEICOLOINESAME.TARGA, "AB123CD");
        EXPECT_EQ(!p.isVisible(), c.programmaChiuso);
    }
}

// The entry form of an official test leaves the weather boxes empty when the station's
// file ended its measurement 5 minutes or more before the program's clock, and writes why
// into ErroreMeteo.log; 4 minutes is recent enough.
TEST(ProvaUfficiale, WeatherDataOnTheProgramClock)
{
    Ufficiale u(200);
    TFORMINIZIALE& p = u.f.form;
    for (const int minuti : {4, 5}) {
        SCOPED_TRACE(minuti);
        u.meteo(minuti);
        QString temperatura = "-";
        Operatore modali([&](QWidget* w) {
            if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w)) {
                elenco->OKBTN->click();
            } else if (auto* form = qobject_cast<TFORMINSERIMENTO*>(w)) {
                temperatura = form->EDTEMPERATURA->text();
                form->reject();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                ADD_FAILURE() << d->metaObject()->className();
                d->reject();
            }
        });
        p.TESTUFFICIALE->click();
        ASSERT_EQ(modali.classi, QStringList({"TFORMDIRVEICOLI", "TFORMINSERIMENTO"}));
        const QString log = p.EXE_DIR + "/ErroreMeteo.log";
        if (minuti == 4) {
            EXPECT_EQ(temperatura, "21");
            EXPECT_FALSE(QFileInfo::exists(log));
        } else {
            EXPECT_EQ(temperatura, "");
            EXPECT_TRUE(testutil::readFile(log).endsWith("; Dati Ambientali superiore a 5 minuti.[03/02/2031-10:25:00]\r\n"))
                << testutil::readFile(log).toStdString();
        }
    }
}


// The vehicle under test is the booking of the confirmed row: with two booking files whose
// names begin with the same 8 characters, the row picked is the vehicle the entry form works
// on, not the file its booking number names.
TEST(ProvaUfficiale, TheVehicleIsTheConfirmedRowsFile)
{
    Ufficiale u(100);
    TFORMINIZIALE& p = u.f.form;
    testutil::writeFile(p.MCTC_DIR_IN_PFR + "/B0000001X.ACC",
                        "[Prenotazione]\r\nCognomeDenominazione=Bianchi\r\n[DatiLibrettoVeicolo]\r\n"
                        "Targa=ZZ999ZZ\r\nTipoVeicolo=LEGGERO\r\nDescrizioneVeicolo=AUTOVETTURA\r\n");
    for (const QString targa : {"ZZ999ZZ", "AB123CD"}) {
        SCOPED_TRACE(targa.toStdString());
        QString nelRecord;
        Operatore modali([&](QWidget* w) {
            if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w)) {
                for (int r = 0; r < elenco->TABACC->rowCount(); ++r)
                    if (elenco->TABACC->item(r, 1) && elenco->TABACC->item(r, 1)->text() == targa)
                        elenco->TABACC->selectRow(r);
                elenco->OKBTN->click();
            } else if (auto* form = qobject_cast<TFORMINSERIMENTO*>(w)) {
                nelRecord = p.VEICOLOINESAME.TARGA;
                form->reject();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                ADD_FAILURE() << d->metaObject()->className();
                d->reject();
            }
        });
        p.TESTUFFICIALE->click();
        ASSERT_EQ(modali.classi, QStringList({"TFORMDIRVEICOLI", "TFORMINSERIMENTO"}));
        EXPECT_EQ(nelRecord, targa);
    }
}

// The booking is read again, into a fresh record, once the list has closed: a booking gone
// meanwhile leaves no vehicle under test, not the one the list had read.
TEST(ProvaUfficiale, ABookingGoneAfterTheListLeavesNoVehicle)
{
    Ufficiale u(200);
    TFORMINIZIALE& p = u.f.form;
    QString targaNellaForm = "-";
    Operatore modali([&](QWidget* w) {
        if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w)) {
            elenco->OKBTN->click();
            QFile::remove(u.prenotazione);
        } else if (auto* form = qobject_cast<TFORMINSERIMENTO*>(w)) {
            targaNellaForm = p.VEICOLOINESAME.TARGA;
            form->reject();
        } else if (auto* d = qobject_cast<QDialog*>(w)) {
            d->reject();
        }
    });
    p.TESTUFFICIALE->click();
    ASSERT_EQ(modali.classi.mid(0, 2), QStringList({"TFORMDIRVEICOLI", "TFORMINSERIMENTO"}));
    EXPECT_EQ(targaNellaForm, "");
    EXPECT_EQ(p.VEICOLOINESAME.TARGA, "");
}

// An exception in the entry form of an official test: its message alone goes to the program
// log, no error report is shown, the list does not come back (VISELENCO on), the program
// goes on with its booking still waiting, and the main form's activation runs once, after
// the log line; the menu answers its keys.
TEST(ProvaUfficiale, AnExceptionInTheEntryFormIsLoggedAndTheMenuComesBack)
{
    Ufficiale u(200);
    TFORMINIZIALE& p = u.f.form;
    u.f.config({{"VISELENCO", true}});
    const auto righe = [&u] {
        QStringList out;
        for (const QString& r : QString::fromLatin1(testutil::readFile(u.f.home + "/TARVISK.LOG")).split('\n'))
            if (!r.trimmed().isEmpty())
                out << r.section("; ", 1).trimmed();
        return out;
    };
    const qsizetype attivazioniPrima = righe().count("FORMACTIVE.");
    u.f.dialogs.clear();
    Operatore modali([](QWidget* w) {
        if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w))
            elenco->OKBTN->click();
        else if (qobject_cast<TFORMINSERIMENTO*>(w))
            throw std::runtime_error("guasto nel form");
        else if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    QTest::keyClick(&p, Qt::Key_F2);
    EXPECT_EQ(modali.classi, QStringList({"TFORMDIRVEICOLI", "TFORMINSERIMENTO"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QStringList log = righe();
    EXPECT_EQ(log.filter("guasto"), QStringList{"guasto nel form"});
    EXPECT_TRUE(u.f.dialogs.texts().filter("guasto").isEmpty()) << u.f.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(log.count("FORMACTIVE.") - attivazioniPrima, 1);
    EXPECT_LT(log.indexOf("guasto nel form"), log.lastIndexOf("FORMACTIVE."));
    EXPECT_TRUE(p.isVisible());
    QTest::keyClick(&p, Qt::Key_F3);
    EXPECT_FALSE(p.Panel2->isHidden());
}
