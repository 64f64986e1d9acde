// An exception that a handler throws inside a form a menu command opened: the program goes
// on. The commands that log (TEST FRENI, SETUP, DIAGNOSI, VERIFICA METROLOGICA) write the
// message alone to TARVISK.LOG in the current folder, the form closes, and the menu is back
// and answers its keys; the other commands' forms close too, and the application's error
// report shows the message. After either, the main form's activation runs, as after every
// command: after the report, once the operator has closed it.
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "benchsim/controllerboard.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serialport.h"
#include "rollertest/formprovarullibase.h"
#include "service/formtaratura.h"
#include "store/dm.h"
#include "bancodimostrativo.h"
#include "fakeupdateservice.h"
#include "formdb.h"
#include "modali.h"
#include "testutil.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

enum class Pannello { Principale, Service, Controlli };

struct CasoComando {
    const char* nome;
    int tipoPfr;            // 1 roller bench (a truck one, with its controls), 0 plate bench
    Pannello pannello;      // the menu the command is on
    Qt::Key tasto;          // its key; Qt::Key_unknown: its button, which has no key
    const char* pulsante;   // the button, when it has no key
    // The form it opens, where a handler of it throws once it is up; without one (the live
    // update), the exception comes out of the command's own wait for the update service.
    const char* form;
    bool registrata;        // the command logs the exception (else the error report shows it)
    bool senzaMessaggio;    // the handler throws an object of no exception class
    bool datiUfficiali;     // the command asks for the serial number and the company data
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

// The lines of a program log, without their time stamps.
QStringList righeLog(const QString& file)
{
    QStringList out;
    for (const QString& r : QString::fromLatin1(testutil::readFile(file)).split(QLatin1Char('\n')))
        if (!r.trimmed().isEmpty())
            out << r.section("; ", 1).trimmed();
    return out;
}

// What the main form's activation says when the program was started with a booking number
// and the company data are missing: each activation shows it.
const QString kAttivazioneSenzaDati = QStringLiteral("Inserire i dati aziendali mancanti.");

// Where the exception of a roller test comes from.
struct CasoLancio {
    const char* nome;
    bool nelGiro;   // out of the run itself (a step of the bench clock inside a wait of the run)
};
const CasoLancio kLanci[] = {{"a handler of the test form", false}, {"the run itself", true}};

// A roller test on the demonstration bench, looked at every 100 ms of the bench clock from
// `avvia` on: the operator goes on with F3 whenever the test form offers it, and once the
// motors turn under the form the exception comes, from a handler of the form or, `nelGiro`,
// out of the run itself (the clock's step runs inside a wait of the run).
class EccezioneAMotoriAccesi {
public:
    EccezioneAMotoriAccesi(platform::ManualClock& clk, const benchsim::ControllerBoard& scheda, bool nelGiro)
        : m_clk(clk), m_scheda(scheda), m_nelGiro(nelGiro)
    {
    }

    void avvia() { m_clk.scheduleIn(100, [this] { guarda(); }); }

    bool lanciata = false;
    quint8 motoriAlLancio = 0;   // the motors turning when it came

private:
    void guarda()
    {
        auto* prova = dynamic_cast<TFORMPROVARULLIBASE*>(QApplication::activeModalWidget());
        if (prova && (m_scheda.uscite() & 0x0F) == 0 && !lanciata && prova->PULSANTE[2]->isVisible()
            && prova->PULSANTE[2]->text() == "F3 - AVANTI")
            QTest::keyClick(prova, Qt::Key_F3);
        if (prova && (m_scheda.uscite() & 0x0F) != 0 && !lanciata) {
            lanciata = true;
            motoriAlLancio = m_scheda.uscite() & 0x0F;
            if (m_nelGiro)
                throw std::runtime_error("guasto nella prova");
            QTimer::singleShot(0, prova, [] { throw std::runtime_error("guasto nella prova"); });
        }
        if (!lanciata && m_clk.nowMs() < 600000)
            avvia();
    }

    platform::ManualClock& m_clk;
    const benchsim::ControllerBoard& m_scheda;
    const bool m_nelGiro;
};

} // namespace

TEST(EccezioniForm, AnExceptionInACommandsFormLeavesTheMenuWorking)
{
    const CasoComando casi[] = {
        {"TEST FRENI", 1, Pannello::Principale, Qt::Key_F1, nullptr, "TFORMINSERIMENTO", true, false, false},
        {"SETUP", 1, Pannello::Service, Qt::Key_F1, nullptr, "TFORMCONFIGURAZIONE", true, false, false},
        {"DIAGNOSI, roller bench", 1, Pannello::Service, Qt::Key_F2, nullptr, "TFORMDIAGNOSIRULLI", true, false,
         false},
        {"DIAGNOSI, plate bench", 0, Pannello::Service, Qt::Key_F2, nullptr, "TFORMCALIBRAZIONEPIASTRE", true, false,
         false},
        {"VERIFICA METROLOGICA", 0, Pannello::Service, Qt::Key_F3, nullptr, "TFORMTARATURAPIASTRE", true, false, true},
        {"TEST UFFICIALE, the pending bookings", 1, Pannello::Principale, Qt::Key_F2, nullptr, "TFORMDIRVEICOLI", false,
         false, true},
        {"TEST LIBERO ASSE", 1, Pannello::Principale, Qt::Key_F5, nullptr, "TFORMPROVARULLISERBIA", false, false,
         false},
        {"ARCHIVIO", 1, Pannello::Service, Qt::Key_unknown, "BTNARCHIVIO", "TFORMARCHIVIOVEICOLI", false, false, false},
        {"LIVEUPDATE", 1, Pannello::Service, Qt::Key_unknown, "LbButton1", nullptr, false, false, false},
        {"ADERENZA", 1, Pannello::Controlli, Qt::Key_F1, nullptr, "TFORMCONTROLLI", false, false, false},
        {"ATTRITI", 1, Pannello::Controlli, Qt::Key_F2, nullptr, "TFORMCONTROLLI", false, false, false},
        {"MOTORE/RIDUTTORE", 1, Pannello::Controlli, Qt::Key_F3, nullptr, "TFORMCONTROLLI", false, false, false},
        {"COEFFICIENTE R2", 1, Pannello::Controlli, Qt::Key_F5, nullptr, "TFORMCONTROLLI", false, false, false},
        // An exception of no standard kind, which carries no message: the logging commands
        // log its class all the same and the menu comes back.
        {"TEST FRENI, no standard exception", 1, Pannello::Principale, Qt::Key_F1, nullptr, "TFORMINSERIMENTO", true,
         true, false},
        {"SETUP, no standard exception", 1, Pannello::Service, Qt::Key_F1, nullptr, "TFORMCONFIGURAZIONE", true, true,
         false},
        {"DIAGNOSI, no standard exception", 0, Pannello::Service, Qt::Key_F2, nullptr, "TFORMCALIBRAZIONEPIASTRE", true,
         true, false},
        {"VERIFICA METROLOGICA, no standard exception", 0, Pannello::Service, Qt::Key_F3, nullptr,
         "TFORMTARATURAPIASTRE", true, true, true},
    };
    for (const CasoComando& c : casi) {
        SCOPED_TRACE(c.nome);
        FormConDb f;
        // A command that asks for the official data finds them. For the others the program
        // was started with a booking number and the company data are missing, so each
        // activation of the main form shows its message: where it stands among the dialogs
        // tells when the activation ran.
        if (c.datiUfficiali)
            f.datiCompleti();
        else
            f.form.argomentiProgramma = {"tarvisk", "PRENOTAZIONE1"};
        f.form.TIPOIMPIANTO = "AUTOCARRO";
        f.form.TIPOPFR = c.tipoPfr;
        TconnectScheda scheda;
        if (!f.form.cypress)
            f.form.cypress = &scheda;
        const CartellaCorrente corrente(f.home);
        // The live update asks an update service that never answers, on the manual clock.
        FakeUpdateService servizio;
        std::optional<platform::ManualClock> orologio;
        std::optional<platform::ScopedClock> usaOrologio;
        if (!c.form) {
            orologio.emplace();
            orologio->setWallTime(QDateTime::currentDateTime());
            usaOrologio.emplace(*orologio);
        }
        // The menu as the program shows it after its start: activated once (a truck roller
        // bench offers TEST LIBERO ASSE).
        f.form.FormActivate();
        if (c.pannello != Pannello::Principale)
            QTest::keyClick(&f.form, Qt::Key_F3);   // SERVICE
        if (c.pannello == Pannello::Controlli)
            f.form.BTNCONTROLLI->click();           // shown on a truck roller bench only
        f.dialogs.clear();
        const qsizetype attivazioniPrima = righeLog(f.home + "/TARVISK.LOG").count("FORMACTIVE.");

        // Once the form is up, a handler of it throws; without a form, a step of the clock
        // in the command's wait for the service.
        QString aperta;
        const bool senzaMessaggio = c.senzaMessaggio;
        if (c.form) {
            quandoModale<QDialog>([&aperta, senzaMessaggio](QDialog* w) {
                aperta = QString::fromLatin1(w->metaObject()->className());
                QTimer::singleShot(0, w, [senzaMessaggio] {
                    if (senzaMessaggio)
                        throw EccezioniFormGuasto{7};
                    throw std::runtime_error("guasto nel form");
                });
            });
        } else {
            servizio.guasto(QStringLiteral("GetFtpServer"), FakeUpdateService::Guasto::Silenzio);
            platform::setSetting(QStringLiteral("Aggiornamento/Servizio"), servizio.baseUrl());
            platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 2000);
            orologio->scheduleIn(100, [] { throw std::runtime_error("guasto nel form"); });
        }
        if (c.tasto != Qt::Key_unknown)
            QTest::keyClick(&f.form, c.tasto);
        else
            QTest::mouseClick(f.form.findChild<QPushButton*>(QString::fromLatin1(c.pulsante)), Qt::LeftButton);

        EXPECT_EQ(aperta, QString::fromLatin1(c.form));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(f.form.VERIFICAAGGIORNAMENTO);
        const QStringList righe = righeLog(f.home + "/TARVISK.LOG");
        const QString atteso = c.senzaMessaggio ? "[(anonymous namespace)::EccezioniFormGuasto]" : "guasto nel form";
        const QString segno = c.senzaMessaggio ? "EccezioniFormGuasto" : "guasto";
        EXPECT_EQ(righe.filter(segno), c.registrata ? QStringList{atteso} : QStringList{});
        // The error report, then the activation; the logging commands show no report.
        QStringList dialoghi;
        for (const platform::DialogCall& d : f.dialogs.calls())
            if (d.text.contains(segno) || d.text == kAttivazioneSenzaDati)
                dialoghi << d.text;
        QStringList attesi;
        if (!c.registrata)
            attesi << "guasto nel form";
        if (!c.datiUfficiali)
            attesi << kAttivazioneSenzaDati;
        EXPECT_EQ(dialoghi, attesi);
        for (const platform::DialogCall& d : f.dialogs.calls())
            if (d.text.contains(segno)) {
                EXPECT_EQ(d.caption, QApplication::applicationDisplayName());
                EXPECT_EQ(d.icon, QMessageBox::Critical);
            }
        // The activation ran once, after the command.
        EXPECT_EQ(righe.count("FORMACTIVE.") - attivazioniPrima, 1);
        if (c.registrata) {
            EXPECT_LT(righe.indexOf(atteso), righe.lastIndexOf("FORMACTIVE."));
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

// TEST UFFICIALE over an invalid VAT number opens the company data form; an exception of
// that form is not logged: its message, then the error report, the form closed, and the
// main form's activation runs once; the menu answers its keys.
TEST(EccezioniForm, AnExceptionInTheCompanyDataFormOfAnOfficialTestIsReported)
{
    FormConDb f;
    f.datiCompleti();
    f.config({{"PARTITAIVA", "00743110158"}});
    const CartellaCorrente corrente(f.home);
    f.form.FormActivate();
    f.dialogs.clear();
    const qsizetype attivazioniPrima = righeLog(f.home + "/TARVISK.LOG").count("FORMACTIVE.");
    QString aperta;
    quandoModale<QDialog>([&aperta](QDialog* w) {
        aperta = QString::fromLatin1(w->metaObject()->className());
        QTimer::singleShot(0, w, [] { throw std::runtime_error("guasto nel form"); });
    });
    QTest::keyClick(&f.form, Qt::Key_F2);

    EXPECT_EQ(aperta, "TFORMDATIAZIENDALI");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(f.dialogs.texts(),
              QStringList({"La partita IVA non \u00e8 valida: il codice di controllo non corrisponde.", "guasto nel form"}));
    ASSERT_EQ(f.dialogs.calls().size(), 2);
    EXPECT_EQ(f.dialogs.calls()[1].icon, QMessageBox::Critical);
    const QStringList righe = righeLog(f.home + "/TARVISK.LOG");
    EXPECT_EQ(righe.filter("guasto"), QStringList{});
    EXPECT_EQ(righe.count("FORMACTIVE.") - attivazioniPrima, 1);
    QTest::keyClick(&f.form, Qt::Key_F3);
    EXPECT_FALSE(f.form.Panel2->isHidden());
}

// The calibration of a roller channel resets the model's cell values in the parameter store,
// which refuses the write: the calibration does not go on as if they were written. The
// error leaves the calibration form, which closes, and VERIFICA METROLOGICA logs the store's
// message; the menu is back.
TEST(EccezioniForm, ACellResetTheStoreRefusesEndsTheCalibrationAndIsLogged)
{
    FormConDb f;
    f.datiCompleti();
    f.config({{"TIPOPFR", "K2340 GW"}});
    f.form.TIPOIMPIANTO = "AUTO";
    f.form.TIPOPFR = 1;
    TconnectScheda scheda;
    if (!f.form.cypress)
        f.form.cypress = &scheda;
    const CartellaCorrente corrente(f.home);
    f.form.FormActivate();
    QSqlQuery q(f.dm.database());
    for (const char* quando : {"INSERT", "UPDATE"})
        ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiuta%1 BEFORE %1 ON Parametri "
                                   "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                               .arg(QLatin1String(quando))));
    QTest::keyClick(&f.form, Qt::Key_F3);   // SERVICE
    f.dialogs.clear();
    bool premuto = false;
    quandoModale<TFORMTARATURAPIASTRE>([&](TFORMTARATURAPIASTRE* w) {
        premuto = w->taraCanaleBtn->isEnabled();
        f.dialogs.answer(QMessageBox::Yes);   // "Sei sicuro di proseguire?"
        w->taraCanaleBtn->click();
    });
    QTest::keyClick(&f.form, Qt::Key_F3);   // VERIFICA METROLOGICA

    EXPECT_TRUE(premuto);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QStringList righe = righeLog(f.home + "/TARVISK.LOG").filter("scrittura rifiutata");
    ASSERT_EQ(righe.size(), 1);
    EXPECT_TRUE(righe[0].startsWith("Errore parametri: ")) << righe[0].toStdString();
    QTest::keyClick(&f.form, Qt::Key_Escape);
    EXPECT_FALSE(f.form.Panel1->isHidden());
    if (f.form.cypress == &scheda)
        f.form.cypress = nullptr;
}

// The base roller test on the demonstration bench, opened by TEST FRENI through the vehicle
// entry: an exception while the motors turn, from a handler of the test form or out of the
// run itself. The motors stop on the wire, the test form closes, the vehicle entry logs the
// exception with its class and stays open with the vehicle typed (the test has not ended);
// cancelled, it gives the menu back.
TEST(EccezioniForm, AnExceptionDuringARollerTestStopsTheMotorsAndIsLoggedByTheEntryForm)
{
    for (const CasoLancio& c : kLanci) {
        SCOPED_TRACE(c.nome);
        platform::DialogScript dialoghi;
        BancoDimostrativo banco;
        const QString errore = banco.prepara("eccezioniprova");
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        {
            TDM dm;
            TFORMINIZIALE form;
            form.show();
            ASSERT_TRUE(form.startupDone());

            // The motors turn under the first axle: the exception.
            EccezioneAMotoriAccesi eccezione(banco.clk, banco.scheda, c.nelGiro);
            bool apertaDopo = false;
            QString targaDopo;
            quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
                e->EDTARGA->setText("DM123AB");
                e->EDDATAPRIMAIMM->setText("15/03/2014");
                e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
                e->CBAZSTAZ->setCurrentIndex(0);
                eccezione.avvia();
                e->OKBTNClick();
                apertaDopo = e->isVisible();
                targaDopo = e->EDTARGA->text();
                e->ANNULLABTN->click();
            });
            QTest::keyClick(&form, Qt::Key_F1);

            EXPECT_TRUE(eccezione.lanciata);
            EXPECT_NE(eccezione.motoriAlLancio, 0);
            EXPECT_EQ(banco.scheda.uscite() & 0x0F, 0) << "motors left running";
            ASSERT_NE(form.cypress, nullptr);
            EXPECT_FALSE(form.cypress->FCommPortDriver && form.cypress->FCommPortDriver->isOpen()) << "line left taken";
            EXPECT_TRUE(apertaDopo);
            EXPECT_EQ(targaDopo, "DM123AB");
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            const QString log = QString::fromLatin1(testutil::readFile(banco.home + "/TARVISK.LOG"));
            EXPECT_TRUE(log.contains("[std::runtime_error] - guasto nella prova")) << log.toStdString();
            EXPECT_TRUE(dialoghi.texts().filter("guasto").isEmpty()) << dialoghi.texts().join("\n").toStdString();
            // The menu answers: the service menu.
            QTest::keyClick(&form, Qt::Key_F3);
            EXPECT_FALSE(form.Panel2->isHidden());
        }
    }
}

// Where the board version the test reads at its start comes from.
struct CasoVersione {
    const char* nome;
    bool piastre;   // the four-plate car bench (its first plate board), else the base roller bench (its motor board)
};
const CasoVersione kVersioni[] = {{"roller bench", false}, {"plate bench", true}};

// The test on the demonstration bench, opened by TEST FRENI through the vehicle entry, over
// a configuration row that refuses the board version the test reads at its start: the
// error ends the test before any motor turns, the test form closes, the vehicle entry logs
// it with its class and stays open with the vehicle typed, and the row keeps the version
// it had.
TEST(EccezioniForm, AFirmwareVersionTheDatabaseRefusesEndsTheTest)
{
    for (const CasoVersione& c : kVersioni) {
        SCOPED_TRACE(c.nome);
        platform::DialogScript dialoghi;
        BancoDimostrativo banco(0, c.piastre);
        const QString errore = banco.prepara("versionerifiutata");
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        {
            TDM dm;
            TFORMINIZIALE form;
            form.show();
            ASSERT_TRUE(form.startupDone());
            QSqlQuery q(dm.database());
            ASSERT_TRUE(q.exec(QString("UPDATE \"%1\" SET VERFIRMWARE = 'prima'").arg(dm.CONFIGURAZIONE.tableName())));
            ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiutaVersione BEFORE UPDATE OF VERFIRMWARE ON \"%1\" "
                                       "BEGIN SELECT RAISE(ABORT, 'versione rifiutata'); END")
                                   .arg(dm.CONFIGURAZIONE.tableName())));
            bool apertaDopo = false;
            bool provaAperta = false;
            QString targaDopo;
            quint8 motori = 0;
            quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
                e->EDTARGA->setText("DM123AB");
                e->EDDATAPRIMAIMM->setText("15/03/2014");
                e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
                e->CBAZSTAZ->setCurrentIndex(0);
                // The test form comes up before the error ends it.
                QTimer::singleShot(0, e, [&] {
                    provaAperta = QApplication::activeModalWidget() != nullptr
                                  && QApplication::activeModalWidget() != e;
                });
                e->OKBTNClick();
                apertaDopo = e->isVisible();
                targaDopo = e->EDTARGA->text();
                motori = banco.scheda.uscite() & 0x0F;
                e->ANNULLABTN->click();
            });
            QTest::keyClick(&form, Qt::Key_F1);
            EXPECT_TRUE(provaAperta);
            EXPECT_TRUE(apertaDopo);
            EXPECT_EQ(targaDopo, "DM123AB");
            EXPECT_EQ(motori, 0);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // The test gave its board line back.
            ASSERT_NE(form.cypress, nullptr);
            EXPECT_FALSE(form.cypress->FCommPortDriver && form.cypress->FCommPortDriver->isOpen());
            const QString log = QString::fromLatin1(testutil::readFile(banco.home + "/TARVISK.LOG"));
            EXPECT_TRUE(log.contains("[std::runtime_error] - versione rifiutata")) << log.toStdString();
            EXPECT_TRUE(dialoghi.texts().filter("versione rifiutata").isEmpty())
                << dialoghi.texts().join("\n").toStdString();
            ASSERT_TRUE(q.exec(QString("SELECT VERFIRMWARE FROM \"%1\"").arg(dm.CONFIGURAZIONE.tableName())));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "prima");
            const QString errori = QString::fromLatin1(testutil::readFile(banco.home + "/error.log"));
            EXPECT_TRUE(errori.contains("Versione firmware della scheda non salvata: versione rifiutata"))
                << errori.toStdString();
        }
    }
}

// The free single-axle test on the demonstration bench (a truck roller bench offers it on
// F5), an exception while the motors turn, from a handler of the test form or out of the
// run itself: the motors stop on the wire before the error report shows the exception, the
// test form closes, nothing of it is logged, and once the report is closed the main form's
// activation runs and the menu answers its keys.
TEST(EccezioniForm, AnExceptionDuringTheFreeAxleTestStopsTheMotorsBeforeTheErrorReport)
{
    for (const CasoLancio& c : kLanci) {
        SCOPED_TRACE(c.nome);
        // Scripted while the program starts; the error report is then a message box on the
        // screen, read while it is up.
        std::optional<platform::DialogScript> dialoghi;
        dialoghi.emplace();
        // The base configuration; the car drives as the free axle test (Serbian) asks.
        BancoDimostrativo banco;
        banco.edizioneGuida = benchsim::EdizioneProva::Serbia;
        const QString errore = banco.prepara("eccezioniassero");
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        {
            TDM dm;
            TFORMINIZIALE form;
            form.show();
            ASSERT_TRUE(form.startupDone());
            // The bench as a truck roller bench: its first activation offers TEST LIBERO ASSE.
            form.TIPOIMPIANTO = "AUTOCARRO";
            const QString log = banco.home + "/TARVISK.LOG";
            ASSERT_TRUE(QTest::qWaitFor([&] { return righeLog(log).contains("FORMACTIVE."); }, 10000));
            ASSERT_TRUE(form.testAsseRulli->isVisible());
            const qsizetype attivazioniPrima = righeLog(log).count("FORMACTIVE.");

            // The motors turn under the axle: the exception.
            EccezioneAMotoriAccesi eccezione(banco.clk, banco.scheda, c.nelGiro);
            eccezione.avvia();
            // Every message box on the screen: its text, the motors and the activations
            // logged while it is up; then the operator closes it.
            struct Riquadro {
                QString titolo;
                QString testo;
                quint8 motori;
                qsizetype attivazioni;
            };
            QList<Riquadro> riquadri;
            QTimer osserva;
            osserva.setInterval(5);
            QObject::connect(&osserva, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                riquadri << Riquadro{box->windowTitle(), box->text(), static_cast<quint8>(banco.scheda.uscite() & 0x0F),
                                     righeLog(log).count("FORMACTIVE.")};
                box->accept();
            });
            osserva.start();
            dialoghi.reset();
            QTest::keyClick(&form, Qt::Key_F5);
            osserva.stop();
            dialoghi.emplace();

            EXPECT_TRUE(eccezione.lanciata);
            EXPECT_NE(eccezione.motoriAlLancio, 0);
            EXPECT_EQ(banco.scheda.uscite() & 0x0F, 0) << "motors left running";
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            ASSERT_EQ(riquadri.size(), 1);
            EXPECT_EQ(riquadri[0].testo, "guasto nella prova");
            EXPECT_EQ(riquadri[0].titolo, QApplication::applicationDisplayName());
            EXPECT_EQ(riquadri[0].motori, 0) << "motors running under the error report";
            EXPECT_EQ(riquadri[0].attivazioni, attivazioniPrima);
            const QStringList righe = righeLog(log);
            EXPECT_EQ(righe.filter("guasto"), QStringList{});
            EXPECT_EQ(righe.count("FORMACTIVE.") - attivazioniPrima, 1);
            // The menu answers: the service menu.
            QTest::keyClick(&form, Qt::Key_F3);
            EXPECT_FALSE(form.Panel2->isHidden());
        }
    }
}
