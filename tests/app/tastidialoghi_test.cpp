// Esc and the function keys pressed in a dialog open over a form reach the dialog alone:
// the form behind goes on as it was, whether it watches every key of the application (the
// configuration form's Esc, the roller test's Esc and F5) or has keys of its own (the main
// menu, the vehicle entry, the plate test). Where the form says otherwise the table says
// it: Esc in the folder picker and in the connection test also cancels the configuration
// form; F5, which only stops the motors, stops them from a dialog over the roller test too.
//
// One table: form x dialog opened over it along the form's own path x key -> what the key
// leaves of the dialog and of the form behind. The keys of one dialog are pressed, in the
// table's order, in one opening of it (those that leave it open first). A window that a key
// opens besides (a command of the form behind reached by it) is closed at once and named in
// the form's state; a list a key opens in the dialog is named in the dialog's and closed.

#include "app/configurazione.h"
#include "app/contestoform.h"
#include "app/formbootloader.h"
#include "app/formconfigurazione.h"
#include "app/formdirveicoli.h"
#include "app/formerroriformali.h"
#include "app/formdateattrezzature.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "app/formlimiti.h"
#include "app/formresponsabiletecnico.h"
#include "app/formtestconnessione.h"
#include "app/controlliapp.h"
#include "app/taraturaapp.h"
#include "platetest/formprovapiastre.h"
#include "platetest/pianopiastre.h"
#include "provacomune/formnota.h"
#include "provacomune/soccorso.h"
#include "rollertest/forminserimentopeso.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "service/formdiagnosirulli.h"
#include "service/formtaratura.h"

#include "benchsim/lineeschede.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include "../rollertest/provafixtures.h"
#include "modali.h"
#include "programmadb.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Named, so that a batched build that joins this source with another of the folder keeps
// their helpers apart.
namespace tastidialoghi {
namespace {

// Runs `azione` once on the modal window on top that `quale` accepts, as soon as it is up,
// shown, and its event loop waits for the operator.
void quandoSopra(std::function<bool(QWidget*)> quale, std::function<void(QWidget*)> azione)
{
    auto* t = new QTimer;
    t->setInterval(5);
    auto inAttesa = std::make_shared<QPointer<QWidget>>();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, t,
                     [inAttesa] { *inAttesa = QApplication::activeModalWidget(); });
    QObject::connect(t, &QTimer::timeout, [t, quale, azione, inAttesa] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || *inAttesa != w || !quale(w))
            return;
        t->stop();
        t->deleteLater();
        azione(w);
    });
    t->start();
}

template <typename W>
bool di(QWidget* w)
{
    return dynamic_cast<W*>(w) != nullptr;
}

// A form, and a dialog opened over it along the form's own path.
class Scena {
public:
    virtual ~Scena() = default;
    // Opens the form and the dialog; returns when the form's action that opened the dialog
    // is over and the form is left.
    virtual void esegui() = 0;
    virtual bool eDialogo(QWidget* w) const = 0;
    // The form behind, as the table names its state.
    virtual QString statoForm() const = 0;
    virtual QString statoDialogo(QWidget* d) const { return d->isVisible() ? "open" : "closed"; }
};

// ---- the main menu ----

// The main form with its menu on show: F2 asks for an official test, which a bench without
// a serial number answers with a message box.
class MenuPrincipale : public Scena {
public:
    MenuPrincipale() : m_db("tastidialoghi_menu")
    {
        QApplication::setQuitOnLastWindowClosed(false);
        platform::setSetting("Aggiornamento/Servizio", QString());
        m_form.EXE_DIR = m_db.home;
        m_form.argomentiProgramma = {"tarvisk"};
    }
    void esegui() override
    {
        {
            // The start-up's and the first activation's own messages are not the point here.
            platform::DialogScript avvio;
            m_form.show();
            (void)QTest::qWaitForWindowExposed(&m_form);
            QApplication::setActiveWindow(&m_form);
            QApplication::processEvents();
            QApplication::processEvents();
        }
        QTest::keyClick(&m_form, Qt::Key_F2);
    }
    bool eDialogo(QWidget* w) const override { return di<QMessageBox>(w); }
    QString statoForm() const override
    {
        if (!m_form.isVisible())
            return "closed";
        return !m_form.Panel1->isHidden() ? "main menu" : "another menu";
    }

private:
    ProgrammaDb m_db;
    TFORMINIZIALE m_form;
};

// ---- the configuration form ----

// The configuration form as SETUP opens it, an edit typed into it, and the dialog opened
// from it by `apri`; the form is left with Annulla when still open.
class ScenaConfigurazione : public Scena {
public:
    struct Banco {
        bool piastre = false;              // a plate bench
        QString numeroSerie = "12345";     // the row's serial number
        QString risposta = "U4#777@";      // the board's answer to V
    };
    ScenaConfigurazione(Banco b, std::function<void(TFORMCONFIGURAZIONE&)> apri, std::function<bool(QWidget*)> dialogo,
                   std::function<QString(TFORMCONFIGURAZIONE&)> altro = {})
        : m_db("tastidialoghi_conf"), m_apri(std::move(apri)), m_dialogo(std::move(dialogo)), m_altro(std::move(altro))
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_cartella = testutil::freshDir("tastidialoghi_cartella");
        m_db.config({{"PORTA", "COM1"}, {"BAUDRATE", 115200}, {"PAESE", 3}, {"LINGUA", 1040}, {"TIPOPFR", "K2340 AB"},
                     {"NUMSERIE", b.numeroSerie}, {"INPUTMCTC", m_cartella}});
        m_db.modello("K2340 AB", 3, 1, 1, "Rulli", "OM1");
        m_form.EXE_DIR = m_db.home;
        m_form.DATA_DIR = m_db.dataDir;
        m_form.cypress = new TconnectScheda(&m_form);
        m_form.cypress->logFolder = m_db.home;
        m_form.TIPOSCHEDA = 1;
        m_form.TIPOPFR = b.piastre ? 0 : 1;
        m_form.INDIRIZZOMOTORI = "1";
        m_form.INDIRIZZOVUVIVED = "1";
        m_linee.scheda("COM1", 1, b.risposta);
    }
    void esegui() override
    {
        quandoModale<TFORMCONFIGURAZIONE>([this](TFORMCONFIGURAZIONE* c) {
            m_c = c;
            c->CBPORTA2->setEditText("COM8");
            m_apri(*c);
            if (c->isVisible())
                c->ANNULLABTN->click();
        });
        m_form.SETUPClick();
    }
    bool eDialogo(QWidget* w) const override { return m_c && w != m_c && m_dialogo(w); }
    QString statoForm() const override
    {
        if (!m_c)
            return "not shown";
        QString s = m_c->isVisible() ? "open" : "cancelled";
        if (m_altro)
            s += "; " + m_altro(*m_c);
        return s;
    }

private:
    ProgrammaDb m_db;
    TFORMINIZIALE m_form;
    benchsim::LineeSchede m_linee{benchsim::LineeSchede::Modo::InProcess};
    std::function<void(TFORMCONFIGURAZIONE&)> m_apri;
    std::function<bool(QWidget*)> m_dialogo;
    std::function<QString(TFORMCONFIGURAZIONE&)> m_altro;
    QString m_cartella;
    QPointer<TFORMCONFIGURAZIONE> m_c;
};

// The firmware update's state, for a dialog over it: open or closed, and its stop.
QString aggiornamento(TFORMCONFIGURAZIONE& c)
{
    auto* w = c.findChild<TformBootloader*>();
    if (!w || !w->isVisible())
        return "update closed";
    return QString("update open on page %1").arg(w->pagine->currentIndex()) + (w->boot.stopBoot ? ", stopped" : "");
}

// The connection test's state, for a dialog over it.
QString testConnessione(TFORMCONFIGURAZIONE& c)
{
    auto* t = c.findChild<TtestConnessioneForm*>();
    return t && t->isVisible() ? "test open" : "test closed";
}

// The wizard's own state as a dialog: its stop set by Esc.
class AggiornamentoFirmware : public ScenaConfigurazione {
public:
    using ScenaConfigurazione::ScenaConfigurazione;
    QString statoDialogo(QWidget* d) const override
    {
        auto* w = qobject_cast<TformBootloader*>(d);
        return QString(d->isVisible() ? "open" : "closed") + (w && w->boot.stopBoot ? ", request stopped" : "");
    }
};

// ---- the vehicle entry ----

// The vehicle entry with a registration date, and the dialog opened from it by `apri`: the
// limits button shows the limits, the icon beside the operator the technicians list, a
// confirmation with no category its message.
class InserimentoVeicolo : public Scena {
public:
    InserimentoVeicolo(std::function<void(TFORMINSERIMENTO&)> apri, std::function<bool(QWidget*)> dialogo)
        : m_db("tastidialoghi_veicolo"), m_apri(std::move(apri)), m_dialogo(std::move(dialogo))
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_db.config({{"LINGUA", 1040}, {"PAESE", 0}});
        m_programma.EXE_DIR = m_db.home;
        m_programma.DIR_METEO = m_db.home;
        m_programma.TIPOPFR = 1;
        m_programma.TIPOIMPIANTO = "AUTO";
        m_contesto.programma = &m_programma;
        m_contesto.dm = &m_db.dm;
        m_contesto.avviaProva = [this](FORMPROVA, const PARAMETRIPIASTRE&, QWidget*) {
            ++m_prove;
            return false;
        };
        m_contesto.getLista = [](const QString&) { return QString(); };
    }
    void esegui() override
    {
        TFORMINSERIMENTO f(m_contesto);
        m_f = &f;
        f.show();
        QApplication::setActiveWindow(&f);
        f.EDDATAPRIMAIMM->setText("01/01/2010");
        m_apri(f);
        m_f = nullptr;
    }
    bool eDialogo(QWidget* w) const override { return m_f && w != m_f && m_dialogo(w); }
    QString statoForm() const override
    {
        if (!m_f)
            return "gone";
        QString s = m_f->isVisible() ? "open" : m_f->result() == QDialog::Accepted ? "confirmed" : "cancelled";
        return m_prove > 0 ? s + "; test started" : s;
    }

private:
    ProgrammaDb m_db;
    TPROGRAMMA m_programma;
    TCONTESTOFORM m_contesto;
    std::function<void(TFORMINSERIMENTO&)> m_apri;
    std::function<bool(QWidget*)> m_dialogo;
    TFORMINSERIMENTO* m_f = nullptr;
    int m_prove = 0;
};

// ---- the pending bookings ----

// The pending bookings with one booking whose formal check finds an error: confirming it
// shows the formal errors over the list.
class ElencoPrenotazioni : public Scena {
public:
    ElencoPrenotazioni() : m_db("tastidialoghi_elenco")
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_db.config({{"LINGUA", 1040}, {"PAESE", 0}});
        m_programma.EXE_DIR = m_db.home;
        m_programma.MCTC_DIR_IN_PFR = m_db.home + "/IN";
        m_programma.VERSIONE_FIRMWARE = 200;
        QDir().mkpath(m_programma.MCTC_DIR_IN_PFR);
        testutil::writeFile(m_programma.MCTC_DIR_IN_PFR + "/B0000002.AC2",
                            "[Prenotazione]\r\nOperatore=Verdi\r\n[DatiLibrettoVeicolo]\r\nTarga=ERRATA\r\n"
                            "TipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n");
        m_contesto.programma = &m_programma;
        m_contesto.dm = &m_db.dm;
        m_contesto.verifica = [](const VEICOLO&, const QString&, QString& errori) {
            errori = "AC2;DatiLibrettoVeicolo;Targa;ERRATA;Valore non valido;5;;9\r\n";
            return false;
        };
    }
    void esegui() override
    {
        TFORMDIRVEICOLI d(m_contesto);
        m_d = &d;
        d.show();
        QApplication::setActiveWindow(&d);
        d.TABACC->selectRow(0);
        d.OKBTN->click();
        m_d = nullptr;
    }
    bool eDialogo(QWidget* w) const override { return di<TFORMERRORIFORMALI>(w); }
    QString statoForm() const override
    {
        if (!m_d)
            return "gone";
        return m_d->isVisible() ? "open" : m_d->result() == QDialog::Accepted ? "confirmed" : "cancelled";
    }

private:
    ProgrammaDb m_db;
    TPROGRAMMA m_programma;
    TCONTESTOFORM m_contesto;
    TFORMDIRVEICOLI* m_d = nullptr;
};

// ---- the roller test ----

// The car bench of the roller tests inside the process (board client on COM5, motors on
// board 1), and the outputs the motor board was given since the dialog opened.
class BancoRulli : public Scena {
public:
    BancoRulli()
    {
        celleProva(m_board1);
        celleProva(m_board2);
        bancoAuto(m_programma, m_servizi, *m_scheda, m_cartella);
    }
    ~BancoRulli() override { m_veicolo.reset(); }
    QString statoForm() const override
    {
        if (!m_form)
            return "gone";
        const TPROVARULLIBASE& p = m_form->prova();
        QStringList uscite;
        const auto& storia = m_board1.storiaUscite();
        for (qsizetype i = m_usciteAlDialogo; i < storia.size(); ++i)
            uscite << QString::number(storia[i].byte);
        QString s = QString(p.PROVAPFRATTIVA ? "running" : "not running") + "; outputs [" + uscite.join(',') + "]";
        return p.FLAG_RIPETI_PROVA ? s + "; repeat asked" : s;
    }
    bool eDialogo(QWidget* w) const override
    {
        if (!m_form || w == m_form.get() || !m_dialogo(w))
            return false;
        m_usciteAlDialogo = m_board1.storiaUscite().size();
        return true;
    }

protected:
    // The form at rest over a finished test: shown, the board line open, the run marked active.
    void aRiposo(std::unique_ptr<TFORMPROVARULLIBASE> form)
    {
        m_form = std::move(form);
        m_form->prova().pedalometroClient = nullptr;
        m_form->prova().PROVATERMINATA = true;
        m_scheda->settaCom(115200, QStringLiteral("\\\\.\\COM5"));
        m_scheda->connettiSeriale();
        m_form->prova().cypress = m_scheda.get();
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QApplication::processEvents();
        m_form->prova().PROVAPFRATTIVA = true;
    }
    // Esc on the form ends a run waiting for the operator (twice: the interrupted step's
    // keys ask for it again).
    void esciDallaProva()
    {
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        m_clk.scheduleIn(200, [f = QPointer<TFORMPROVARULLIBASE>(m_form.get())] {
            if (f && f->isVisible())
                QTest::keyClick(f, Qt::Key_Escape);
        });
    }

    platform::ManualClock& m_clk = *orologio();
    benchsim::ControllerBoardLine m_line;
    benchsim::InProcessLine m_joined{QStringLiteral("COM5"), m_line};
    benchsim::ControllerBoard& m_board1 = m_line.addBoard(1);
    benchsim::ControllerBoard& m_board2 = m_line.addBoard(2);
    std::unique_ptr<benchsim::VeicoloSuiRulli> m_veicolo;
    std::unique_ptr<TconnectScheda> m_scheda = std::make_unique<TconnectScheda>();
    TPROGRAMMA m_programma;
    TSERVIZIPROVA m_servizi;
    QString m_cartella = testutil::freshDir(QStringLiteral("tastidialoghi_rulli"));
    std::unique_ptr<TFORMPROVARULLIBASE> m_form;
    std::function<bool(QWidget*)> m_dialogo;
    mutable qsizetype m_usciteAlDialogo = 0;

public:
    // The manual clock of the whole table, set by it.
    static platform::ManualClock*& orologio()
    {
        static platform::ManualClock* c = nullptr;
        return c;
    }
};

// The UK test of a three-axle vehicle: its plan is refused with a message at the start.
class AvvioRifiutatoUK : public BancoRulli {
public:
    AvvioRifiutatoUK() { m_dialogo = di<QMessageBox>; }
    void esegui() override
    {
        m_programma.VEICOLOINESAME.NUMASSI = 3;
        m_form = std::make_unique<TFORMPROVARULLIUK>(m_programma, m_servizi);
        m_form->prova().pedalometroClient = nullptr;
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QApplication::processEvents();
        QApplication::processEvents();
        // The refused start waits on its message for Esc.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QApplication::processEvents();
    }
};

// A truck bench that offers the manual axle mass (wman.txt): at the motor start the F2
// button opens it.
class MassaManuale : public BancoRulli {
public:
    MassaManuale() { m_dialogo = di<TFORMINSERIMENTOPESO>; }
    void esegui() override
    {
        m_programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        m_programma.VEICOLOINESAME.PORTCOMP = 2000;
        testutil::writeFile(m_cartella + "/wman.txt", "");
        benchsim::VeicoloConfig c;
        c.assi = {{400, 400}, {300, 300}};
        m_veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(m_line, m_board1, c);
        m_veicolo->arrivaAlle(m_clk.nowMs() + 5000);
        m_form = std::make_unique<TFORMPROVARULLIBASE>(m_programma, m_servizi);
        m_form->prova().pedalometroClient = nullptr;
        bool cliccato = false;
        std::function<void()> guarda = [this, &cliccato, &guarda] {
            if (!m_form->isVisible())
                return;
            if (m_form->TESTOCENTRALE2->text() != QLatin1String("PREMERE AVANTI PER CONTINUARE")) {
                m_clk.scheduleIn(100, guarda);
                return;
            }
            cliccato = true;
            // The click answers the question; the run then opens the manual mass, and waits
            // for the go-ahead once it is closed: the test is left there.
            QTest::mouseClick(m_form->PULSANTE[1], Qt::LeftButton);
            m_clk.scheduleIn(100, [this] { esciDallaProva(); });
        };
        m_clk.scheduleIn(100, guarda);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(cliccato) << "the motor start asked for the go-ahead";
    }
};

// The truck's final summary: its secondary-brake label opens the layout dialog.
class SoccorsoRulli : public BancoRulli {
public:
    SoccorsoRulli() { m_dialogo = di<TSoccorso>; }
    void esegui() override
    {
        VEICOLO& v = m_programma.VEICOLOINESAME;
        v.CATEGORIA = QStringLiteral("AUTOCARRO");
        v.FRENOSOCCORSO = QStringLiteral("TT");
        v.POSFRENOSOCCORSO = QStringLiteral("1");
        m_programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        aRiposo(std::make_unique<TFORMPROVARULLIBASE>(m_programma, m_servizi));
        m_form->prova().VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
        EXPECT_TRUE(m_form->lblImpostaFrenoSoccorso->isVisible());
        QTest::mouseClick(m_form->lblImpostaFrenoSoccorso, Qt::LeftButton);
    }
};

// The Serbian delivery of a test without the parking brake asks for the operator's note.
class NotaRulli : public BancoRulli {
public:
    NotaRulli() { m_dialogo = di<TFormnota>; }
    void esegui() override
    {
        aRiposo(std::make_unique<TFORMPROVARULLISERBIA>(m_programma, m_servizi));
        m_form->chiediNota(QStringLiteral("Inserire la motivazione per non aver eseguito la prova di stazionamento"),
                           QString());
    }
};

// ---- the plate test ----

// The plate test form over a finished car's final summary.
class ScenaBancoPiastre : public Scena {
public:
    ScenaBancoPiastre()
    {
        VEICOLO& v = m_programma.VEICOLOINESAME;
        v.CATEGORIA = "AUTO";
        v.NRUOTE = 4;
        v.NUMASSI = 2;
        v.FRENOSERVIZIO = "PEDALE";
        v.FRENOSOCCORSO = "NESSUNO";
        m_programma.SOGLIAEFFSERVIZIO = 30;
        m_programma.SOGLIADISSSERVIZIO = 30;
        m_programma.SOGLIAEFFSOCCORSO = 25;
        m_programma.EXE_DIR = testutil::freshDir(QStringLiteral("tastidialoghi_piastre"));
    }
    QString statoForm() const override
    {
        if (!m_form)
            return "gone";
        const TPROVAPIASTRE& p = m_form->prova();
        const QString s = p.PROVAPFRATTIVA ? "active" : "stopped";
        return p.TASTOPREMUTO != 0 ? s + QString("; key %1").arg(p.TASTOPREMUTO) : s;
    }

protected:
    void mostraRiepilogo()
    {
        m_form = std::make_unique<TFORMPROVAPIASTRE>(m_programma, m_servizi);
        TPROVAPIASTRE& p = m_form->prova();
        for (int k : {1, 2}) {
            TRISULTATIASSE& r = p.RISULTATIVEICOLO[k];
            r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = k == 1 ? 4000 : 3000;
            r.FRENOSX = r.FRENODX = k == 1 ? 1500 : 700;
            r.PED1 = r.PED2 = 300;
        }
        EXPECT_TRUE(costruisciPianoPiastre(p.piano, m_programma).valido);
        p.TOTPROVEPERASSE = 2;
        p.PROVATERMINATA = true;
        p.PROVAPFRATTIVA = true;
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QApplication::processEvents();
        p.mostraRiepilogoFinaleProva();
    }

    TPROGRAMMA m_programma;
    TSERVIZIPROVA m_servizi;
    std::unique_ptr<TFORMPROVAPIASTRE> m_form;
};

class SoccorsoPiastre : public ScenaBancoPiastre {
public:
    void esegui() override
    {
        mostraRiepilogo();
        EXPECT_TRUE(m_form->lblImpostaFrenoSoccorso->isVisible());
        QTest::mouseClick(m_form->lblImpostaFrenoSoccorso, Qt::LeftButton);
    }
    bool eDialogo(QWidget* w) const override { return di<TSoccorso>(w); }
};

// The plate delivery of a test without the parking brake asks for the operator's note.
class NotaPiastre : public ScenaBancoPiastre {
public:
    void esegui() override
    {
        mostraRiepilogo();
        m_form->chiediNota(QStringLiteral("Inserire la motivazione per non aver eseguito la prova di stazionamento"),
                           QString());
    }
    bool eDialogo(QWidget* w) const override { return di<TFormnota>(w); }
};

// F2 on the final summary archives the test and says so in a message box (the vehicle
// file is in the work folder, so that nothing else is said).
class ArchiviazionePiastre : public ScenaBancoPiastre {
public:
    void esegui() override
    {
        m_programma.VERSIONE_FIRMWARE = 200;
        m_programma.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
        m_servizi.CARTELLALAVORO = m_programma.EXE_DIR;
        testutil::writeFile(m_programma.EXE_DIR + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nTipo=AUTO\r\n");
        mostraRiepilogo();
        QTest::keyClick(m_form.get(), Qt::Key_F2);
    }
    bool eDialogo(QWidget* w) const override
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text() == QLatin1String("Referto provafreni archiviato con successo.");
    }
};

// ---- the service tools ----

// A car roller bench whose board (bench and motors at address 1) is on COM5 inside the
// process, with the debug option on (the diagnostics' motor panel shown) and no pedal
// meter; the service menu's command opens its form.
class ScenaServizio : public Scena {
public:
    explicit ScenaServizio(const char* cartella) : m_db(QString::fromLatin1(cartella))
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_db.config({{"NUMPORTA", 5}, {"BAUDRATE", 115200}, {"PAESE", 0}, {"LINGUA", 1040}, {"TIPOPFR", "K2340 AB"},
                     {"TIPOPEDOMETRO", 2}});
        m_form.EXE_DIR = m_db.home;
        m_form.DATA_DIR = m_db.dataDir;
        m_form.cypress = new TconnectScheda(&m_form);
        m_form.cypress->logFolder = m_db.home;
        m_form.TIPOSCHEDA = 1;
        m_form.TIPOPFR = 1;
        m_form.TIPOIMPIANTO = "AUTO";
        m_form.BAUDRATE = 115200;
        m_form.INDIRIZZOBANCO1 = "1";
        m_form.INDIRIZZOBANCO2 = "2";
        m_form.INDIRIZZOMOTORI = "1";
        m_form.FLAGDEBUG = true;
        m_linee.scheda("COM5", 1, "TRU rev4#1@");
    }
    bool eDialogo(QWidget* w) const override { return di<QMessageBox>(w); }

protected:
    ProgrammaDb m_db;
    TFORMINIZIALE m_form;
    benchsim::LineeSchede m_linee{benchsim::LineeSchede::Modo::InProcess};
};

// The calibration form once its activation has zeroed the bench: "Visualizza punti" shows
// the channel's points in a message box. F2 and F4 start its reading, F12 closes it.
class TaraturaRulli : public ScenaServizio {
public:
    TaraturaRulli() : ScenaServizio("tastidialoghi_taratura") {}
    void esegui() override
    {
        quandoModale<TFORMTARATURAPIASTRE>(
            [this](TFORMTARATURAPIASTRE* t) {
                m_t = t;
                t->visualizzaPuntiTaraturaRulliBtn->click();
                if (t->isVisible())
                    t->esciBtn->click();
            },
            // The activation's last step names the channel on its zero button.
            [](TFORMTARATURAPIASTRE* t) { return t->zeroPesoRulliBtn->text() != QLatin1String("Zero sensori"); });
        apriTaratura(m_form);
    }
    QString statoForm() const override
    {
        if (!m_t)
            return "gone";
        return !m_t->isVisible() ? "closed" : m_t->LETTURAPESO ? "open, reading" : "open";
    }

private:
    QPointer<TFORMTARATURAPIASTRE> m_t;
};

// The roller diagnostics on the signals page: F6 starts the left motor, refused with a
// message box while no wheel stands on the rollers. The keys of the form page, zero,
// pause, start and stop the motors, and F3 closes it.
class DiagnosiRulli : public ScenaServizio {
public:
    DiagnosiRulli() : ScenaServizio("tastidialoghi_diagnosi") {}
    void esegui() override
    {
        quandoModale<TFORMDIAGNOSIRULLI>(
            [this](TFORMDIAGNOSIRULLI* d) {
                m_d = d;
                QTest::keyClick(d, Qt::Key_F10);
                QTest::keyClick(d, Qt::Key_F6);
                if (d->isVisible())
                    QTest::keyClick(d, Qt::Key_F3);
            },
            [](TFORMDIAGNOSIRULLI* d) { return d->diagnosi().menuAbilitato; });
        apriDiagnosiRulli(m_form);
    }
    QString statoForm() const override
    {
        if (!m_d)
            return "gone";
        if (!m_d->isVisible())
            return "closed";
        const TDIAGNOSIRULLI& d = m_d->diagnosi();
        return QString("open on page %1, motors %2").arg(d.modalita, QLatin1String(d.MOTORI_ON() ? "on" : "off"));
    }

private:
    QPointer<TFORMDIAGNOSIRULLI> m_d;
};

// ---- the table ----

struct Riga {
    const char* form;
    const char* dialogo;
    Qt::Key tasto;
    const char* dopoDialogo;   // the dialog after the key
    const char* dopoForm;      // the form behind after the key
};

// Presses the keys of `righe` in the dialog of `scena`, in order, and checks each row.
void provaScena(Scena& scena, const QList<const Riga*>& righe)
{
    bool visto = false;
    quandoSopra([&scena](QWidget* w) { return scena.eDialogo(w); },
                [&](QWidget* d) {
                    visto = true;
                    const QPointer<QWidget> dialogo = d;
                    // The modal windows up now: the dialog and those under it.
                    QList<QPointer<QWidget>> sotto;
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible() && w->isModal())
                            sotto << w;
                    // A window a key opens besides: named, and closed at once.
                    QStringList aperte;
                    QTimer guardia;
                    guardia.setInterval(5);
                    QObject::connect(&guardia, &QTimer::timeout, [&] {
                        QWidget* m = QApplication::activeModalWidget();
                        if (!m || !m->isVisible() || sotto.contains(m))
                            return;
                        aperte << m->metaObject()->className();
                        if (auto* box = qobject_cast<QDialog*>(m))
                            box->reject();
                        else
                            m->close();
                    });
                    guardia.start();
                    for (const Riga* r : righe) {
                        SCOPED_TRACE(QKeySequence(r->tasto).toString().toStdString());
                        if (!dialogo || !dialogo->isVisible()) {
                            ADD_FAILURE() << "the dialog closed before this key";
                            break;
                        }
                        QApplication::setActiveWindow(dialogo);
                        QWidget* bersaglio = dialogo->focusWidget() ? dialogo->focusWidget() : dialogo.data();
                        QTest::keyClick(bersaglio, r->tasto);
                        QApplication::processEvents();
                        QString statoDialogo = dialogo ? scena.statoDialogo(dialogo) : QString("closed");
                        if (QWidget* lista = QApplication::activePopupWidget()) {
                            statoDialogo += ", list open";
                            lista->close();
                        }
                        QString statoForm = scena.statoForm();
                        if (!aperte.isEmpty())
                            statoForm += "; opened " + aperte.join(',');
                        aperte.clear();
                        EXPECT_EQ(statoDialogo, QString::fromLatin1(r->dopoDialogo));
                        EXPECT_EQ(statoForm, QString::fromLatin1(r->dopoForm));
                    }
                    guardia.stop();
                    if (dialogo && dialogo->isVisible())
                        qobject_cast<QDialog*>(dialogo.data())->reject();
                });
    scena.esegui();
    EXPECT_TRUE(visto) << "the dialog was never up";
}

} // namespace

TEST(TastiDialoghi, EscAndFunctionKeysOfADialogStayInIt)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock(clk);
    BancoRulli::orologio() = &clk;
    clk.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    using C = ScenaConfigurazione;
    const QString codice = configurazione::codiceAccesso(QDate(2026, 12, 14));

    // The scenes, by form and dialog.
    const std::vector<std::pair<std::pair<const char*, const char*>, std::function<std::unique_ptr<Scena>()>>> scene{
        {{"main menu", "message box"}, [] { return std::make_unique<MenuPrincipale>(); }},
        {{"configuration", "folder picker"},
         [] { return std::make_unique<C>(C::Banco{}, [](TFORMCONFIGURAZIONE& c) { c.LbButton2->click(); }, di<QFileDialog>); }},
        {{"configuration", "connection test"},
         [] {
             return std::make_unique<C>(
                 C::Banco{}, [](TFORMCONFIGURAZIONE& c) { c.testConnessioneBtn->click(); },
                 [](QWidget* w) {
                     auto* t = qobject_cast<TtestConnessioneForm*>(w);
                     return t && t->eseguito();
                 });
         }},
        {{"configuration", "message of the connection test"},
         [] {
             C::Banco b;
             b.numeroSerie.clear();
             b.risposta = "U4";   // no serial number: the test asks for one
             return std::make_unique<C>(
                 b,
                 [](TFORMCONFIGURAZIONE& c) {
                     quandoModale<TtestConnessioneForm>([](TtestConnessioneForm* t) { t->reject(); },
                                                        [](TtestConnessioneForm* t) { return t->eseguito(); });
                     c.testConnessioneBtn->click();
                 },
                 di<QMessageBox>, testConnessione);
         }},
        {{"configuration", "firmware update"},
         [] {
             return std::make_unique<AggiornamentoFirmware>(
                 C::Banco{}, [](TFORMCONFIGURAZIONE& c) { c.parametriButton->click(); },
                 [](QWidget* w) {
                     auto* b = qobject_cast<TformBootloader*>(w);
                     return b && b->avantiBtn->isEnabled();
                 });
         }},
        {{"configuration", "message of the firmware update"},
         [] {
             C::Banco b;
             b.piastre = true;   // page 2 asks for its port
             return std::make_unique<C>(
                 b,
                 [](TFORMCONFIGURAZIONE& c) {
                     quandoModale<TformBootloader>(
                         [](TformBootloader* w) {
                             w->avantiBtn->click();
                             w->avantiBtn->click();
                             w->annullaBtn->click();
                         },
                         [](TformBootloader* w) { return w->avantiBtn->isEnabled(); });
                     c.parametriButton->click();
                 },
                 di<QMessageBox>, aggiornamento);
         }},
        {{"configuration", "access prompt"},
         [] { return std::make_unique<C>(C::Banco{}, [](TFORMCONFIGURAZIONE& c) { c.BTNDATIRISERVATI->click(); }, di<QInputDialog>); }},
        {{"configuration", "equipment dates"},
         [codice] {
             return std::make_unique<C>(
                 C::Banco{},
                 [codice](TFORMCONFIGURAZIONE& c) {
                     quandoModale<QInputDialog>([codice](QInputDialog* d) {
                         d->setTextValue(codice);
                         d->accept();
                     });
                     c.BTNDATIRISERVATI->click();
                 },
                 di<TFORM_INFORMAZIONI_APPARECCHIATURE>);
         }},
        {{"configuration", "message of the form"},
         [] {
             return std::make_unique<C>(
                 C::Banco{},
                 [](TFORMCONFIGURAZIONE& c) {
                     c.CBBaudrate->setEditText("96OO");
                     c.OKBTN->click();
                 },
                 di<QMessageBox>);
         }},
        {{"vehicle entry", "limits"},
         [] {
             return std::make_unique<InserimentoVeicolo>([](TFORMINSERIMENTO& f) { f.limitiBtn->click(); }, di<TLimiti>);
         }},
        {{"vehicle entry", "technicians list"},
         [] {
             return std::make_unique<InserimentoVeicolo>(
                 [](TFORMINSERIMENTO& f) { QTest::mouseClick(f.Image2, Qt::LeftButton); },
                 di<TFORMRESPONSABILETECNICO>);
         }},
        {{"vehicle entry", "message of a check"},
         [] {
             return std::make_unique<InserimentoVeicolo>(
                 [](TFORMINSERIMENTO& f) {
                     f.CBCATEGORIA->setItemIndex(-1);
                     f.OKBTN->click();
                 },
                 di<QMessageBox>);
         }},
        {{"pending bookings", "formal errors"}, [] { return std::make_unique<ElencoPrenotazioni>(); }},
        {{"roller test", "message at the start"}, [] { return std::make_unique<AvvioRifiutatoUK>(); }},
        {{"roller test", "manual axle mass"}, [] { return std::make_unique<MassaManuale>(); }},
        {{"roller test", "secondary-brake layout"}, [] { return std::make_unique<SoccorsoRulli>(); }},
        {{"roller test", "note"}, [] { return std::make_unique<NotaRulli>(); }},
        {{"plate test", "secondary-brake layout"}, [] { return std::make_unique<SoccorsoPiastre>(); }},
        {{"plate test", "note"}, [] { return std::make_unique<NotaPiastre>(); }},
        {{"plate test", "message of the archiving"}, [] { return std::make_unique<ArchiviazionePiastre>(); }},
        {{"calibration", "message box"}, [] { return std::make_unique<TaraturaRulli>(); }},
        {{"roller diagnostics", "message box"}, [] { return std::make_unique<DiagnosiRulli>(); }},
    };

    const Riga righe[] = {
        // The main menu: its keys are its own window's.
        {"main menu", "message box", Qt::Key_F1, "open", "main menu"},
        {"main menu", "message box", Qt::Key_F2, "open", "main menu"},
        {"main menu", "message box", Qt::Key_F3, "open", "main menu"},
        {"main menu", "message box", Qt::Key_F4, "open", "main menu"},
        {"main menu", "message box", Qt::Key_Escape, "closed", "main menu"},
        // The configuration form: Esc in the folder picker and in the connection test also
        // cancels it; in any other dialog it stays with that dialog.
        {"configuration", "folder picker", Qt::Key_F1, "open", "open"},
        {"configuration", "folder picker", Qt::Key_F2, "open", "open"},
        {"configuration", "folder picker", Qt::Key_F3, "open", "open"},
        {"configuration", "folder picker", Qt::Key_F4, "open", "open"},
        {"configuration", "folder picker", Qt::Key_Escape, "closed", "cancelled"},
        {"configuration", "connection test", Qt::Key_F1, "open", "open"},
        {"configuration", "connection test", Qt::Key_F2, "open", "open"},
        {"configuration", "connection test", Qt::Key_F3, "open", "open"},
        {"configuration", "connection test", Qt::Key_F4, "open", "open"},
        {"configuration", "connection test", Qt::Key_Escape, "closed", "cancelled"},
        {"configuration", "message of the connection test", Qt::Key_F1, "open", "open; test open"},
        {"configuration", "message of the connection test", Qt::Key_F2, "open", "open; test open"},
        {"configuration", "message of the connection test", Qt::Key_F3, "open", "open; test open"},
        {"configuration", "message of the connection test", Qt::Key_F4, "open", "open; test open"},
        {"configuration", "message of the connection test", Qt::Key_Escape, "closed", "open; test open"},
        {"configuration", "firmware update", Qt::Key_F1, "open", "open"},
        {"configuration", "firmware update", Qt::Key_F2, "open", "open"},
        {"configuration", "firmware update", Qt::Key_F3, "open", "open"},
        {"configuration", "firmware update", Qt::Key_F4, "open", "open"},
        {"configuration", "firmware update", Qt::Key_Escape, "open, request stopped", "open"},
        {"configuration", "message of the firmware update", Qt::Key_F1, "open", "open; update open on page 2"},
        {"configuration", "message of the firmware update", Qt::Key_F2, "open", "open; update open on page 2"},
        {"configuration", "message of the firmware update", Qt::Key_F3, "open", "open; update open on page 2"},
        {"configuration", "message of the firmware update", Qt::Key_F4, "open", "open; update open on page 2"},
        {"configuration", "message of the firmware update", Qt::Key_Escape, "closed", "open; update open on page 2"},
        {"configuration", "access prompt", Qt::Key_F1, "open", "open"},
        {"configuration", "access prompt", Qt::Key_F2, "open", "open"},
        {"configuration", "access prompt", Qt::Key_F3, "open", "open"},
        {"configuration", "access prompt", Qt::Key_F4, "open", "open"},
        {"configuration", "access prompt", Qt::Key_Escape, "closed", "open"},
        {"configuration", "equipment dates", Qt::Key_F1, "open", "open"},
        {"configuration", "equipment dates", Qt::Key_F2, "open", "open"},
        {"configuration", "equipment dates", Qt::Key_F3, "open", "open"},
        {"configuration", "equipment dates", Qt::Key_F4, "open", "open"},
        {"configuration", "equipment dates", Qt::Key_Escape, "closed", "open"},
        {"configuration", "message of the form", Qt::Key_F1, "open", "open"},
        {"configuration", "message of the form", Qt::Key_F2, "open", "open"},
        {"configuration", "message of the form", Qt::Key_F3, "open", "open"},
        {"configuration", "message of the form", Qt::Key_F4, "open", "open"},
        {"configuration", "message of the form", Qt::Key_Escape, "closed", "open"},
        // The vehicle entry: F3 and F4 confirm and cancel it, Esc cancels it, on its own window.
        {"vehicle entry", "limits", Qt::Key_F1, "open", "open"},
        {"vehicle entry", "limits", Qt::Key_F2, "open", "open"},
        {"vehicle entry", "limits", Qt::Key_F3, "open", "open"},
        {"vehicle entry", "limits", Qt::Key_F4, "open", "open"},
        {"vehicle entry", "limits", Qt::Key_Escape, "closed", "open"},
        {"vehicle entry", "technicians list", Qt::Key_F1, "open", "open"},
        {"vehicle entry", "technicians list", Qt::Key_F2, "open", "open"},
        {"vehicle entry", "technicians list", Qt::Key_F3, "open", "open"},
        {"vehicle entry", "technicians list", Qt::Key_F4, "open", "open"},
        {"vehicle entry", "technicians list", Qt::Key_Escape, "closed", "open"},
        {"vehicle entry", "message of a check", Qt::Key_F1, "open", "open"},
        {"vehicle entry", "message of a check", Qt::Key_F2, "open", "open"},
        {"vehicle entry", "message of a check", Qt::Key_F3, "open", "open"},
        {"vehicle entry", "message of a check", Qt::Key_F4, "open", "open"},
        {"vehicle entry", "message of a check", Qt::Key_Escape, "closed", "open"},
        // The pending bookings: the formal errors of a booking keep every key of the list
        // (F1, F3 and "3", F4 and "4", Enter: none acts on the list or closes the errors); Esc
        // closes them and the list stays for another choice.
        {"pending bookings", "formal errors", Qt::Key_F1, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_F2, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_F3, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_F4, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_3, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_4, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_Return, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_Enter, "open", "open"},
        {"pending bookings", "formal errors", Qt::Key_Escape, "closed", "open"},
        // The roller test: Esc in a dialog leaves the test running and its motors alone; F5
        // stops them (output 0) from anywhere. F4 opens the layout dialog's own list.
        {"roller test", "message at the start", Qt::Key_F1, "open", "running; outputs []"},
        {"roller test", "message at the start", Qt::Key_F2, "open", "running; outputs []"},
        {"roller test", "message at the start", Qt::Key_F3, "open", "running; outputs []"},
        {"roller test", "message at the start", Qt::Key_F4, "open", "running; outputs []"},
        {"roller test", "message at the start", Qt::Key_F5, "open", "running; outputs [0]"},
        {"roller test", "message at the start", Qt::Key_Escape, "closed", "running; outputs [0]"},
        {"roller test", "manual axle mass", Qt::Key_F1, "open", "running; outputs []"},
        {"roller test", "manual axle mass", Qt::Key_F2, "open", "running; outputs []"},
        {"roller test", "manual axle mass", Qt::Key_F3, "open", "running; outputs []"},
        {"roller test", "manual axle mass", Qt::Key_F4, "open", "running; outputs []"},
        {"roller test", "manual axle mass", Qt::Key_F5, "open", "running; outputs [0]"},
        {"roller test", "manual axle mass", Qt::Key_Escape, "closed", "running; outputs [0]"},
        {"roller test", "secondary-brake layout", Qt::Key_F1, "open", "running; outputs []"},
        {"roller test", "secondary-brake layout", Qt::Key_F2, "open", "running; outputs []"},
        {"roller test", "secondary-brake layout", Qt::Key_F3, "open", "running; outputs []"},
        {"roller test", "secondary-brake layout", Qt::Key_F4, "open, list open", "running; outputs []"},
        {"roller test", "secondary-brake layout", Qt::Key_F5, "open", "running; outputs [0]"},
        {"roller test", "secondary-brake layout", Qt::Key_Escape, "closed", "running; outputs [0]"},
        {"roller test", "note", Qt::Key_F1, "open", "running; outputs []"},
        {"roller test", "note", Qt::Key_F2, "open", "running; outputs []"},
        {"roller test", "note", Qt::Key_F3, "open", "running; outputs []"},
        {"roller test", "note", Qt::Key_F4, "open", "running; outputs []"},
        {"roller test", "note", Qt::Key_F5, "open", "running; outputs [0]"},
        {"roller test", "note", Qt::Key_Escape, "closed", "running; outputs [0]"},
        // The plate test: its keys are its own window's, Esc included (it stops the test from
        // the form, and closes only the dialog or message open over it).
        {"plate test", "secondary-brake layout", Qt::Key_F1, "open", "active"},
        {"plate test", "secondary-brake layout", Qt::Key_F2, "open", "active"},
        {"plate test", "secondary-brake layout", Qt::Key_F3, "open", "active"},
        {"plate test", "secondary-brake layout", Qt::Key_F4, "open, list open", "active"},
        {"plate test", "secondary-brake layout", Qt::Key_Escape, "closed", "active"},
        {"plate test", "note", Qt::Key_F1, "open", "active"},
        {"plate test", "note", Qt::Key_F2, "open", "active"},
        {"plate test", "note", Qt::Key_F3, "open", "active"},
        {"plate test", "note", Qt::Key_F4, "open", "active"},
        {"plate test", "note", Qt::Key_Escape, "closed", "active"},
        // F2 opened the message: the form behind keeps that key, and the test its summary.
        {"plate test", "message of the archiving", Qt::Key_F1, "open", "active; key 2"},
        {"plate test", "message of the archiving", Qt::Key_F2, "open", "active; key 2"},
        {"plate test", "message of the archiving", Qt::Key_F3, "open", "active; key 2"},
        {"plate test", "message of the archiving", Qt::Key_F4, "open", "active; key 2"},
        {"plate test", "message of the archiving", Qt::Key_Escape, "closed", "active; key 2"},
        // The calibration form: its keys are its own window's, Esc included (it closes the
        // form from the form, and only the message box open over it).
        {"calibration", "message box", Qt::Key_F1, "open", "open"},
        {"calibration", "message box", Qt::Key_F2, "open", "open"},
        {"calibration", "message box", Qt::Key_F3, "open", "open"},
        {"calibration", "message box", Qt::Key_F4, "open", "open"},
        {"calibration", "message box", Qt::Key_F12, "open", "open"},
        {"calibration", "message box", Qt::Key_Escape, "closed", "open"},
        // The roller diagnostics: the same, on the page under the message that refused the
        // motor's start.
        {"roller diagnostics", "message box", Qt::Key_F1, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F2, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F3, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F4, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F5, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F6, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F8, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_F9, "open", "open on page S, motors off"},
        {"roller diagnostics", "message box", Qt::Key_Escape, "closed", "open on page S, motors off"},
    };

    for (const auto& [nome, crea] : scene) {
        SCOPED_TRACE(std::string(nome.first) + " / " + nome.second);
        QList<const Riga*> sue;
        for (const Riga& r : righe)
            if (qstrcmp(r.form, nome.first) == 0 && qstrcmp(r.dialogo, nome.second) == 0)
                sue << &r;
        ASSERT_FALSE(sue.isEmpty());
        const std::unique_ptr<Scena> scena = crea();
        provaScena(*scena, sue);
    }
    BancoRulli::orologio() = nullptr;
}

} // namespace tastidialoghi
