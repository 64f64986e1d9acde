// An exception that a handler throws inside a form a menu command opened: the program goes
// on. The commands that log (TEST FRENI, SETUP, DIAGNOSI, VERIFICA METROLOGICA) write the
// message alone to TARVISK.LOG in the current folder, the form closes, and the menu is back
// and answers its keys; the other commands' forms close too, and the application's error
// report shows the message.
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "benchsim/autodimostrativa.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "rollertest/formprovarullibase.h"
#include "store/dm.h"
#include "formdb.h"
#include "modali.h"
#include "testutil.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

enum class Pannello { Principale, Service, Controlli };

struct CasoComando {
    const char* nome;
    int tipoPfr;            // 1 roller bench (a truck one, with its controls), 0 plate bench
    Pannello pannello;      // the menu the command is on
    Qt::Key tasto;          // its key; Qt::Key_unknown: its button, which has no key
    const char* pulsante;   // the button, when it has no key
    const char* form;       // the form it opens
    bool registrata;        // the command logs the exception (else the error report shows it)
    bool senzaMessaggio;    // the handler throws an object of no exception class
};

// What a handler of the form throws, of no exception class: it has no message, and its
// class names it.
struct EccezioniFormGuasto {
    int codice;
};

// The current folder, where the commands' log goes, for the life of the object.
struct CartellaCorrente {
    explicit CartellaCorrente(const QString& cartella) { QDir::setCurrent(cartella); }
    ~CartellaCorrente() { QDir::setCurrent(prima); }
    const QString prima = QDir::currentPath();
};

} // namespace

TEST(EccezioniForm, AnExceptionInACommandsFormLeavesTheMenuWorking)
{
    const CasoComando casi[] = {
        {"TEST FRENI", 1, Pannello::Principale, Qt::Key_F1, nullptr, "TFORMINSERIMENTO", true, false},
        {"SETUP", 1, Pannello::Service, Qt::Key_F1, nullptr, "TFORMCONFIGURAZIONE", true, false},
        {"DIAGNOSI, roller bench", 1, Pannello::Service, Qt::Key_F2, nullptr, "TFORMDIAGNOSIRULLI", true, false},
        {"DIAGNOSI, plate bench", 0, Pannello::Service, Qt::Key_F2, nullptr, "TFORMCALIBRAZIONEPIASTRE", true, false},
        {"VERIFICA METROLOGICA", 0, Pannello::Service, Qt::Key_F3, nullptr, "TFORMTARATURAPIASTRE", true, false},
        {"TEST UFFICIALE, the pending bookings", 1, Pannello::Principale, Qt::Key_F2, nullptr, "TFORMDIRVEICOLI", false,
         false},
        {"ARCHIVIO", 1, Pannello::Service, Qt::Key_unknown, "BTNARCHIVIO", "TFORMARCHIVIOVEICOLI", false, false},
        {"ADERENZA", 1, Pannello::Controlli, Qt::Key_F1, nullptr, "TFORMCONTROLLI", false, false},
        // An exception of no standard kind, which carries no message: the logging commands
        // log its class all the same and the menu comes back.
        {"TEST FRENI, no standard exception", 1, Pannello::Principale, Qt::Key_F1, nullptr, "TFORMINSERIMENTO", true,
         true},
        {"SETUP, no standard exception", 1, Pannello::Service, Qt::Key_F1, nullptr, "TFORMCONFIGURAZIONE", true, true},
        {"DIAGNOSI, no standard exception", 0, Pannello::Service, Qt::Key_F2, nullptr, "TFORMCALIBRAZIONEPIASTRE", true,
         true},
        {"VERIFICA METROLOGICA, no standard exception", 0, Pannello::Service, Qt::Key_F3, nullptr,
         "TFORMTARATURAPIASTRE", true, true},
    };
    for (const CasoComando& c : casi) {
        SCOPED_TRACE(c.nome);
        FormConDb f;
        f.datiCompleti();
        f.form.TIPOIMPIANTO = "AUTOCARRO";
        f.form.TIPOPFR = c.tipoPfr;
        TconnectScheda scheda;
        if (!f.form.cypress)
            f.form.cypress = &scheda;
        const CartellaCorrente corrente(f.home);
        if (c.pannello != Pannello::Principale)
            QTest::keyClick(&f.form, Qt::Key_F3);   // SERVICE
        if (c.pannello == Pannello::Controlli)
            f.form.BTNCONTROLLI->click();           // shown on a truck roller bench only
        f.dialogs.clear();

        // Once the form is up, a handler of it throws.
        QString aperta;
        const bool senzaMessaggio = c.senzaMessaggio;
        quandoModale<QDialog>([&aperta, senzaMessaggio](QDialog* w) {
            aperta = QString::fromLatin1(w->metaObject()->className());
            QTimer::singleShot(0, w, [senzaMessaggio] {
                if (senzaMessaggio)
                    throw EccezioniFormGuasto{7};
                throw std::runtime_error("guasto nel form");
            });
        });
        if (c.tasto != Qt::Key_unknown)
            QTest::keyClick(&f.form, c.tasto);
        else
            QTest::mouseClick(f.form.findChild<QPushButton*>(QString::fromLatin1(c.pulsante)), Qt::LeftButton);

        EXPECT_EQ(aperta, QString::fromLatin1(c.form));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const QStringList righe = QString::fromLatin1(testutil::readFile(f.home + "/TARVISK.LOG")).split(QLatin1Char('\n'));
        const QString atteso = c.senzaMessaggio ? "[(anonymous namespace)::EccezioniFormGuasto]" : "guasto nel form";
        const QString segno = c.senzaMessaggio ? "EccezioniFormGuasto" : "guasto";
        QStringList eccezioni;
        for (const QString& r : righe)
            if (r.contains(segno))
                eccezioni << r.section("; ", 1).trimmed();
        const QStringList rapporti = f.dialogs.texts().filter(segno);
        if (c.registrata) {
            EXPECT_EQ(eccezioni, QStringList{atteso});
            EXPECT_EQ(rapporti, QStringList{});
        } else {
            EXPECT_EQ(eccezioni, QStringList{});
            EXPECT_EQ(rapporti, QStringList{"guasto nel form"});
        }

        // The menu answers its keys again: back to the main menu, then the service menu.
        QTest::keyClick(&f.form, Qt::Key_Escape);
        EXPECT_FALSE(f.form.Panel1->isHidden());
        QTest::keyClick(&f.form, Qt::Key_F3);
        EXPECT_FALSE(f.form.Panel2->isHidden());
        EXPECT_TRUE(f.form.Panel1->isHidden());
        if (f.form.cypress == &scheda)
            f.form.cypress = nullptr;
    }
}

// The base roller test on the demonstration bench, opened by TEST FRENI through the vehicle
// entry: an exception while the motors turn, from a handler of the test form or out of the
// run itself. The motors stop on the wire, the test form closes, the vehicle entry logs the
// exception with its class and stays open with the vehicle typed (the test has not ended);
// cancelled, it gives the menu back.
TEST(EccezioniForm, AnExceptionDuringARollerTestStopsTheMotorsAndIsLoggedByTheEntryForm)
{
    struct Caso {
        const char* nome;
        bool nelGiro;   // out of the run itself (a step of the bench clock inside a wait of the run)
    };
    for (const Caso& c : {Caso{"a handler of the test form", false}, Caso{"the run itself", true}}) {
        SCOPED_TRACE(c.nome);
        platform::ManualClock clk;
        platform::ScopedClock usaOrologio{clk};
        clk.setWallTime(QDateTime::currentDateTime());
        platform::DialogScript dialoghi;
        benchsim::ControllerBoardLine linea;
        benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
        benchsim::ControllerBoard& scheda = linea.addBoard(1);
        const QString home = testutil::freshDir("eccezioniprova");
        QDir(home).removeRecursively();
        QProcess prep;
        prep.start(QStringLiteral(TARVISK_BINARY_DIR "/tools/demo/preparademo"), {"--paese", "0", home});
        ASSERT_TRUE(prep.waitForFinished(60000));
        ASSERT_EQ(prep.exitCode(), 0) << prep.readAllStandardError().toStdString();
        const QByteArray homePrima = qgetenv("TARVISK_HOME");
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        const CartellaCorrente corrente(home);
        benchsim::AutoDimostrativa automobile(linea, scheda);
        {
            TDM dm;
            TFORMINIZIALE form;
            QApplication::setQuitOnLastWindowClosed(false);
            form.show();
            ASSERT_TRUE(form.startupDone());

            // The motors turn under the first axle: the exception.
            bool lanciata = false;
            quint8 motoriAlLancio = 0;
            std::function<void()> guarda = [&] {
                auto* prova = dynamic_cast<TFORMPROVARULLIBASE*>(QApplication::activeModalWidget());
                // The operator goes on with F3 whenever it is offered.
                if (prova && (scheda.uscite() & 0x0F) == 0 && !lanciata && prova->PULSANTE[2]->isVisible()
                    && prova->PULSANTE[2]->text() == "F3 - AVANTI")
                    QTest::keyClick(prova, Qt::Key_F3);
                if (prova && (scheda.uscite() & 0x0F) != 0 && !lanciata) {
                    lanciata = true;
                    motoriAlLancio = scheda.uscite() & 0x0F;
                    if (c.nelGiro)
                        throw std::runtime_error("guasto nella prova");
                    QTimer::singleShot(0, prova, [] { throw std::runtime_error("guasto nella prova"); });
                }
                if (!lanciata && clk.nowMs() < 600000)
                    clk.scheduleIn(100, guarda);
            };
            bool apertaDopo = false;
            QString targaDopo;
            quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
                e->EDTARGA->setText("DM123AB");
                e->EDDATAPRIMAIMM->setText("15/03/2014");
                e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
                e->CBAZSTAZ->setCurrentIndex(0);
                clk.scheduleIn(100, guarda);
                e->OKBTNClick();
                apertaDopo = e->isVisible();
                targaDopo = e->EDTARGA->text();
                e->ANNULLABTN->click();
            });
            QTest::keyClick(&form, Qt::Key_F1);

            EXPECT_TRUE(lanciata);
            EXPECT_NE(motoriAlLancio, 0);
            EXPECT_EQ(scheda.uscite() & 0x0F, 0) << "motors left running";
            EXPECT_TRUE(apertaDopo);
            EXPECT_EQ(targaDopo, "DM123AB");
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            const QString log = QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG"));
            EXPECT_TRUE(log.contains("[std::runtime_error] - guasto nella prova")) << log.toStdString();
            EXPECT_TRUE(dialoghi.texts().filter("guasto").isEmpty()) << dialoghi.texts().join("\n").toStdString();
            // The menu answers: the service menu.
            QTest::keyClick(&form, Qt::Key_F3);
            EXPECT_FALSE(form.Panel2->isHidden());
        }
        qputenv("TARVISK_HOME", homePrima);
    }
}
