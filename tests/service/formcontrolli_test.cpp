// The forms as thin views: keys reach the machines, closing stops the motors.

#include "controllifixture.h"
#include "diagnosifixture.h"

#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"
#include "service/ridimensionaform.h"

#include "../support/testitagliati.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

namespace {

void premi(QWidget& w, int tasto)
{
    QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

class FormControlli : public ControlliBanco {};

TEST_F(FormControlli, EscDuranteLaProvaFermaIMotoriEChiudeIlForm)
{
    asse(0.001, 9000);
    TFORMCONTROLLI form(programma, servizi, *scheda, TCONTROLLI::Attrito);
    form.show();
    qint64 t0 = -1;
    std::function<void()> momento = [&] {
        if ((board1.uscite() & 0x05) != 0x05) {
            clk.scheduleIn(5, momento);
            return;
        }
        t0 = clk.nowMs();
        premi(form, Qt::Key_Escape);
    };
    clk.scheduleIn(5, momento);
    premi(form, Qt::Key_F3);
    ASSERT_GE(t0, 0);
    const std::optional<qint64> f = fermataDopo(t0);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - t0, 20);
    EXPECT_FALSE(avvioDopo(*f));
    EXPECT_TRUE(form.controlli().chiusuraRichiesta());
    EXPECT_EQ(form.findChild<QLabel*>("MESSAGGIOOPERATOREATTRITO")->text(), "Premere START per iniziare");
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
}

// The texts the message line showed, each with the bench time it appeared, looked at every
// 50 ms while it lives.
class RigaMessaggi {
public:
    RigaMessaggi(platform::ManualClock& clk, QLabel* riga) : m_stato(std::make_shared<Stato>())
    {
        std::weak_ptr<Stato> stato = m_stato;
        m_stato->guarda = [stato, &clk, riga] {
            const std::shared_ptr<Stato> s = stato.lock();
            if (!s)
                return;
            if (s->visti.isEmpty() || s->visti.last().second != riga->text())
                s->visti.append({clk.nowMs(), riga->text()});
            clk.scheduleIn(50, [stato] {
                if (const std::shared_ptr<Stato> t = stato.lock())
                    t->guarda();
            });
        };
        m_stato->guarda();
    }
    const QList<std::pair<qint64, QString>>& visti() const { return m_stato->visti; }
    QStringList testi() const
    {
        QStringList t;
        for (const auto& v : visti())
            t << v.second;
        return t;
    }
    qint64 quando(const QString& testo) const
    {
        for (const auto& v : visti())
            if (v.second == testo)
                return v.first;
        return -1;
    }

private:
    struct Stato {
        QList<std::pair<qint64, QString>> visti;
        std::function<void()> guarda;
    };
    std::shared_ptr<Stato> m_stato;
};

// A bench that stops answering while the friction control's motors run: the motors get
// their stop, the reason stays on the message line for 2 s, then the run ends ("PROVA
// TERMINATA" for 2 s, then the prompt).
TEST_F(FormControlli, LaConnessioneInterrottaResta2SecondiSulMessaggio)
{
    asse(0.001, 9000);
    TFORMCONTROLLI form(programma, servizi, *scheda, TCONTROLLI::Attrito);
    RigaMessaggi riga(clk, form.findChild<QLabel*>("MESSAGGIOOPERATOREATTRITO"));
    qint64 silenzio = -1;
    std::function<void()> momento = [&] {
        if ((board1.uscite() & 0x05) != 0x05) {
            clk.scheduleIn(5, momento);
            return;
        }
        silenzio = clk.nowMs();
        for (benchsim::ControllerBoard* b : {&board1, &board2})
            b->setFault(0, benchsim::BoardFault::silence());
    };
    clk.scheduleIn(5, momento);
    premi(form, Qt::Key_F3);
    ASSERT_GE(silenzio, 0);
    EXPECT_TRUE(fermataDopo(silenzio).has_value());
    const qint64 interrotta = riga.quando("ATTENZIONE CONNESSIONE INTERROTTA");
    const qint64 terminata = riga.quando("PROVA TERMINATA");
    ASSERT_GE(interrotta, 0) << riga.testi().join(" | ").toStdString();
    ASSERT_GT(terminata, interrotta) << riga.testi().join(" | ").toStdString();
    // The 2 s of the message, and the stop the end of the run sends on the silent line.
    EXPECT_GE(terminata - interrotta, 1950);
    EXPECT_EQ(form.findChild<QLabel*>("MESSAGGIOOPERATOREATTRITO")->text(), "Premere START per iniziare");
    EXPECT_FALSE(form.controlli().INIZIOPROVA);
}

// The left bench board leaves input requests unanswered while the motors run. The
// adhesion and friction controls count each pass whose input read got no answer (the
// client sent it three times) and go on: after one or two such passes the control ends
// with its outcome on the form; the third stops the motors on the wire and shows
// "ATTENZIONE CONNESSIONE INTERROTTA" for 2 s. A single reply lost is taken by the client's
// next send and counts nothing. The motor/reducer test and the R2 control count no lost
// read: the first one with a motor running ends them at once.
struct LetturePerse {
    const char* nome;
    int modo;
    int risposte;   // replies of the left board to "I" left out from the motors' start on
    int perse;      // passes counted as lost
    bool interrotta;
    int ancora = 0;   // replies left out again once the board answered a pass's read
};

class LettureControlli : public FormControlli, public ::testing::WithParamInterface<LetturePerse> {};

TEST_P(LettureControlli, ContaFinoATre)
{
    const LetturePerse& k = GetParam();
    const char* riga = k.modo == TCONTROLLI::Aderenza  ? "MESSAGGIOOPERATORE"
                       : k.modo == TCONTROLLI::Attrito ? "MESSAGGIOOPERATOREATTRITO"
                       : k.modo == TCONTROLLI::MotoreRiduttore ? "MESSAGGIOOPERATORETEST"
                                                               : "messaggioR2";
    if (k.modo == TCONTROLLI::Attrito) {
        asse(0.001, 9000);
    } else {
        asse(2000, 15000, 0.65);
        for (int lato : {1, 2})
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 2000}});
    }
    TFORMCONTROLLI form(programma, servizi, *scheda, k.modo);
    std::optional<std::tuple<int, double, double>> salvato;
    form.controlli().salvaAderenza = [&](int c, double sx, double dx) { salvato = {c, sx, dx}; return true; };
    RigaMessaggi messaggi(clk, form.findChild<QLabel*>(riga));
    // Both motors in the adhesion and friction controls, the left one in the others.
    const int motoriAttesi = k.modo == TCONTROLLI::Aderenza || k.modo == TCONTROLLI::Attrito ? 0x05 : 0x01;
    // The board leaves out its next `volte` replies to a read.
    const auto tace = [this](int volte) {
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = volte;
        board1.setFault('I', f);
    };
    qint64 guasto = -1;
    std::function<void()> momento = [&] {
        if ((board1.uscite() & motoriAttesi) != motoriAttesi) {
            clk.scheduleIn(5, momento);
            return;
        }
        guasto = clk.nowMs();
        tace(k.risposte);
    };
    clk.scheduleIn(5, momento);
    // The board answers again for a pass, then leaves out `ancora` more replies: a read
    // answered between lost passes does not restart their count.
    qint64 ripresa = -1;
    const auto vivo = std::make_shared<bool>(true);   // the test's locals are still there
    std::function<void()> dinuovo = [&, vivo] {
        if (!*vivo)
            return;
        int richieste = 0;
        for (const benchsim::ReceivedRequest& r : line.requests())
            richieste += guasto >= 0 && r.letter == 'I' && r.address == 1 && r.atMs >= guasto;
        if (richieste <= k.risposte + 1) {
            clk.scheduleIn(5, dinuovo);
            return;
        }
        ripresa = clk.nowMs();
        tace(k.ancora);
    };
    if (k.ancora > 0)
        clk.scheduleIn(5, dinuovo);
    premi(form, Qt::Key_F3);   // returns when the control ends
    *vivo = false;

    ASSERT_GE(guasto, 0) << messaggi.testi().join(" | ").toStdString();
    const TCONTROLLI::Esito& e = form.controlli().esito;
    EXPECT_EQ(e.lettureperse, k.perse);
    const QString tracce = log("error.log");
    for (int n = 1; n <= k.perse; ++n)
        EXPECT_TRUE(tracce.contains(QString("Verifica stato rullo non riuscito : %1\r\n").arg(n))) << n;
    EXPECT_FALSE(tracce.contains(QString("Verifica stato rullo non riuscito : %1\r\n").arg(k.perse + 1)));
    const QStringList visti = messaggi.testi();
    const std::optional<qint64> fermata = fermataDopo(guasto);
    ASSERT_TRUE(fermata.has_value());
    EXPECT_FALSE(avvioDopo(*fermata));
    EXPECT_EQ(motori(), 0);
    EXPECT_FALSE(form.controlli().INIZIOPROVA);
    EXPECT_EQ(form.findChild<QLabel*>(riga)->text(), "Premere START per iniziare");
    if (k.interrotta) {
        // The motors' stop goes out as the last lost read is given up (each one after three
        // sends and a last wait, 500 ms each), before the message.
        const qint64 interrotta = messaggi.quando("ATTENZIONE CONNESSIONE INTERROTTA");
        ASSERT_GE(interrotta, 0) << visti.join(" | ").toStdString();
        qint64 primaPersa = -1;
        for (const benchsim::ReceivedRequest& r : line.requests())
            if (primaPersa < 0 && r.letter == 'I' && r.address == 1 && r.atMs >= guasto)
                primaPersa = r.atMs;
        ASSERT_GE(primaPersa, 0);
        EXPECT_GE(*fermata - primaPersa, k.perse * 4 * 500);
        if (k.ancora > 0) {
            ASSERT_GE(ripresa, 0);
            EXPECT_GT(*fermata, ripresa);
        } else {
            EXPECT_LE(*fermata - primaPersa, k.perse * (4 * 500 + 300));
        }
        EXPECT_LE(*fermata, interrotta);
        EXPECT_GE(messaggi.quando("PROVA TERMINATA") - interrotta, 1950);
        EXPECT_FALSE(e.completata);
        EXPECT_FALSE(salvato.has_value());
        EXPECT_TRUE(log("COEFFADERENZA.log").isEmpty());
        return;
    }
    EXPECT_FALSE(visti.contains("ATTENZIONE CONNESSIONE INTERROTTA")) << visti.join(" | ").toStdString();
    ASSERT_TRUE(e.completata) << visti.join(" | ").toStdString();
    EXPECT_TRUE(visti.contains("PROVA TERMINATA"));
    const auto aspetto = [&form](const char* nome) { return form.findChild<QLabel*>(nome)->styleSheet(); };
    if (k.modo == TCONTROLLI::Attrito) {
        // The bench's own drag, within 500 N: both sides in the pass look.
        EXPECT_TRUE(aspetto("FORZASXATTRITO").contains("rgb(0,174,0)"));
        EXPECT_TRUE(aspetto("FORZADXATTRITO").contains("rgb(0,174,0)"));
        EXPECT_EQ(form.findChild<QLabel*>("FORZASXATTRITO")->text(), QString::number(e.forzaSX));
        // The motors ran their 7 s: the stop is the control's own end.
        EXPECT_GE(*fermata - guasto, 6900);
    } else {
        EXPECT_TRUE(visti.contains("RAGGIUNTO SLITTAMENTO SX") || visti.contains("RAGGIUNTO SLITTAMENTO DX"))
            << visti.join(" | ").toStdString();
        ASSERT_TRUE(salvato.has_value());
        EXPECT_EQ(form.findChild<QLabel*>("LBCOEFFICIENTESX")->text().toDouble(), std::get<1>(*salvato));
        EXPECT_TRUE(log("COEFFADERENZA.log").trimmed().endsWith(rigaCoeffAderenza(e.coeffSX, e.coeffDX)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Righe, LettureControlli,
    ::testing::Values(LetturePerse{"aderenza_una_risposta", TCONTROLLI::Aderenza, 1, 0, false},
                      LetturePerse{"aderenza_una_lettura", TCONTROLLI::Aderenza, 3, 1, false},
                      LetturePerse{"aderenza_due_letture", TCONTROLLI::Aderenza, 6, 2, false},
                      LetturePerse{"aderenza_tre_letture", TCONTROLLI::Aderenza, 9, 3, true},
                      LetturePerse{"aderenza_due_letture_poi_una", TCONTROLLI::Aderenza, 6, 3, true, 3},
                      LetturePerse{"attrito_una_risposta", TCONTROLLI::Attrito, 1, 0, false},
                      LetturePerse{"attrito_una_lettura", TCONTROLLI::Attrito, 3, 1, false},
                      LetturePerse{"attrito_due_letture", TCONTROLLI::Attrito, 6, 2, false},
                      LetturePerse{"attrito_tre_letture", TCONTROLLI::Attrito, 9, 3, true},
                      LetturePerse{"attrito_due_letture_poi_una", TCONTROLLI::Attrito, 6, 3, true, 3},
                      LetturePerse{"motore_riduttore_una_lettura", TCONTROLLI::MotoreRiduttore, 3, 1, true},
                      LetturePerse{"r2_una_lettura", TCONTROLLI::CoefficienteR2, 3, 1, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// A bench that does not answer its version requests: "PROVAFRENI NON CONNESSO" for 2 s,
// then the prompt again; no "PROVA TERMINATA" in between, no motor command.
TEST_F(FormControlli, ProvafreniNonConnessoDaSolo)
{
    for (benchsim::ControllerBoard* b : {&board1, &board2})
        b->setFault(0, benchsim::BoardFault::silence());
    TFORMCONTROLLI form(programma, servizi, *scheda, TCONTROLLI::MotoreRiduttore);
    RigaMessaggi riga(clk, form.findChild<QLabel*>("MESSAGGIOOPERATORETEST"));
    premi(form, Qt::Key_F3);
    clk.advance(100);
    EXPECT_EQ(riga.testi(), (QStringList{"Premere START per iniziare", "CONNESSIONE IN CORSO...", "PROVAFRENI NON CONNESSO",
                                         "Premere START per iniziare"}));
    const qint64 nonConnesso = riga.quando("PROVAFRENI NON CONNESSO");
    EXPECT_GE(riga.visti().last().first - nonConnesso, 1950);
    EXPECT_FALSE(avvioDopo(0));
}

// The keys "3" and "2" start and stop the control whichever control of the form has the
// focus: a drop-down with the focus does not take them for a search of its items.
TEST_F(FormControlli, ITasti3E2ValgonoAncheConUnaTendinaAttiva)
{
    TFORMCONTROLLI form(programma, servizi, *scheda, TCONTROLLI::MotoreRiduttore);
    auto* tendina = form.findChild<QComboBox*>();
    ASSERT_NE(tendina, nullptr);
    RigaMessaggi riga(clk, form.findChild<QLabel*>("MESSAGGIOOPERATORETEST"));
    // A key as the keyboard gives it, with its text.
    const auto cifra = [tendina](int tasto, const char* testo) {
        QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier, QString::fromLatin1(testo));
        QApplication::sendEvent(tendina, &e);
    };
    bool inCorso = false;
    clk.scheduleIn(3000, [&] {
        inCorso = form.controlli().INIZIOPROVA;
        cifra(Qt::Key_2, "2");
    });
    cifra(Qt::Key_3, "3");   // returns when the control ends
    EXPECT_TRUE(inCorso);
    EXPECT_FALSE(line.requests().isEmpty());   // it connected to the boards
    EXPECT_TRUE(riga.testi().contains("PROVA TERMINATA")) << riga.testi().join(" | ").toStdString();
    EXPECT_EQ(form.findChild<QLabel*>("MESSAGGIOOPERATORETEST")->text(), "Premere START per iniziare");
    EXPECT_FALSE(form.controlli().INIZIOPROVA);
    EXPECT_EQ(tendina->currentIndex(), 0);
    EXPECT_FALSE(avvioDopo(0));
}

TEST_F(FormControlli, ModoFuoriIntervalloNonMostraPannelliEF3NonFaNulla)
{
    TFORMCONTROLLI form(programma, servizi, *scheda, 0);
    premi(form, Qt::Key_F3);
    EXPECT_TRUE(line.requests().isEmpty());
    EXPECT_FALSE(form.controlli().INIZIOPROVA);
}

TEST_F(FormControlli, IPannelliMostranoDidascalieEValoriComeDisegnati)
{
    // Each panel's designed texts: the captions the translation table is asked for and the
    // values before the first reading.
    const struct {
        int modo;
        QStringList didascalie;
        QList<std::pair<const char*, const char*>> valori;
        QStringList lampade;
    } casi[] = {
        {TCONTROLLI::Aderenza, {"SX", "DX", "Peso", "Forza Frenante", "Coefficiente"},
         {{"LBPESOSX", "0000"}, {"LBPESODX", "0000"}, {"LBFRENOSX", "0000"}, {"LBFRENODX", "0000"},
          {"LBCOEFFICIENTESX", "0.00"}, {"LBCOEFFICIENTEDX", "0.00"}, {"MESSAGGIOOPERATORE", "Premere START per iniziare"}},
         {"SHAPEPRESENZASX", "SHAPEPRESENZADX"}},
        {TCONTROLLI::Attrito, {"Forza Frenante <=500 N"},
         {{"MESSAGGIOOPERATOREATTRITO", "Premere START per iniziare"}}, {"PSX", "PDX"}},
        {TCONTROLLI::MotoreRiduttore, {"rpm riferimento", "rpm rullo max", "TIPO VERIFICA "},
         {{"MESSAGGIOOPERATORETEST", "Premere START per iniziare"}}, {"ShapeP_SX", "ShapeP_DX"}},
        {TCONTROLLI::CoefficienteR2, {"Forza Frenante", "Pressione", "LATO "}, {{"messaggioR2", "Premere START per iniziare"}},
         {"AdvShape1"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modo);
        TFORMCONTROLLI form(programma, servizi, *scheda, c.modo);
        QStringList visibili;
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->isVisibleTo(&form))
                visibili << l->text();
        for (const QString& d : c.didascalie)
            EXPECT_TRUE(visibili.contains(d)) << d.toStdString();
        for (const auto& [nome, testo] : c.valori)
            EXPECT_EQ(form.findChild<QLabel*>(QLatin1String(nome))->text(), QLatin1String(testo)) << nome;
        // Each panel's lamps are on show with it.
        for (const QString& lampada : c.lampade) {
            const QWidget* w = form.findChild<QWidget*>(lampada);
            EXPECT_TRUE(w && w->isVisibleTo(&form)) << lampada.toStdString();
        }
    }
}

class FormDiagnosi : public DiagnosiBanco {};

TEST_F(FormDiagnosi, ChiusuraConMotoriAccesiLiFerma)
{
    autoSuiRulli();
    TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
    qint64 t0 = -1;
    // F10 on the menu: the signals page; F6: left motor; then the window closes.
    clk.scheduleIn(3000, [&] { premi(form, Qt::Key_F10); });
    clk.scheduleIn(3200, [&] { premi(form, Qt::Key_F6); });
    clk.scheduleIn(4500, [&] {
        // A car bench has no double speed: neither its box nor its key shows.
        EXPECT_FALSE(form.findChild<QCheckBox*>("doppiaVeloCheckBox")->isVisibleTo(&form));
        const auto* f11 = form.findChild<QLabel*>("LBF11");
        EXPECT_TRUE(f11 && !f11->isVisibleTo(&form));
        t0 = clk.nowMs();
        form.close();
    });
    // Showing the form starts its activation and cycles, which run until it closes.
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.diagnosi().chiuso());
    ASSERT_GE(t0, 0);
    ASSERT_TRUE(board1.usciteAt(t0 - 1) & 0x01);
    const std::optional<qint64> f = fermataDopo(t0);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - t0, 20);
    EXPECT_EQ(board1.uscite() & 0x0F, 0);
}

// The status lines show what the activation is doing while it waits on the boards: the
// connection, the bench found, the zeroing, then the menu with the boards' versions.
TEST_F(FormDiagnosi, LeRigheDiStatoSeguonoLAttivazione)
{
    autoSuiRulli();
    TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
    auto* riga3 = form.findChild<QLabel*>("statusLabel3");
    auto* riga2 = form.findChild<QLabel*>("statusLabel2");
    ASSERT_NE(riga3, nullptr);
    ASSERT_NE(riga2, nullptr);
    QStringList visto3, visto2;
    const auto guarda = [](QStringList& visto, const QLabel* l) {
        if (visto.isEmpty() || visto.last() != l->text())
            visto << l->text();
    };
    for (qint64 t = 1; t <= 4000; t += 5)
        clk.scheduleIn(t, [&] {
            guarda(visto3, riga3);
            guarda(visto2, riga2);
        });
    clk.scheduleIn(4100, [&] { form.close(); });
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(visto3, (QStringList{"Connessione in corso...", "Pedalometro non connesso", "Azzeramento in corso...", ""}));
    EXPECT_EQ(visto2.value(visto2.size() - 2), "Connessione in corso...");
    EXPECT_TRUE(visto2.last().startsWith("Scheda centrale: ")) << visto2.last().toStdString();
}

// The weight page of a bench with a scale per side reads "PESO" until a side button is
// pressed; from then on both pages' titles name the side read, whichever page's button
// chose it.
TEST_F(FormDiagnosi, IlTitoloDelPesoNominaIlLatoScelto)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    autoSuiRulli();
    TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
    const auto titolo = [&form](const char* nome) { return form.findChild<QLabel*>(nome)->text(); };
    QStringList visto;
    // A key that comes during a reading cycle acts when the cycle ends, and a page is
    // entered once its inputs are switched: each title is looked at a second later.
    clk.scheduleIn(3000, [&] { premi(form, Qt::Key_F8); });   // the weight page
    clk.scheduleIn(4000, [&] {
        visto << titolo("titoloLabel");
        premi(form, Qt::Key_F7);   // the right side
    });
    clk.scheduleIn(5000, [&] {
        visto << titolo("titoloLabel");
        premi(form, Qt::Key_F5);   // the brake page
    });
    clk.scheduleIn(6000, [&] {
        visto << titolo("titoloLabelFreno");
        premi(form, Qt::Key_F6);   // the left side
    });
    clk.scheduleIn(7000, [&] {
        visto << titolo("titoloLabelFreno");
        premi(form, Qt::Key_F4);   // back to the weight page
    });
    clk.scheduleIn(8000, [&] {
        visto << titolo("titoloLabel");
        form.close();
    });
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(visto, (QStringList{"PESO", "PESO DESTRO", "FRENO DESTRO", "FRENO SINISTRO", "PESO SINISTRO"}));
}

// F11 toggles the double speed on every page, the menu's included (where it does not open
// the slip test); a motor started with it on goes at double speed.
TEST_F(FormDiagnosi, F11CambiaLaDoppiaVelocita)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    autoSuiRulli();
    TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
    auto* doppia = form.findChild<QCheckBox*>("doppiaVeloCheckBox");
    auto* pagine = form.findChild<QStackedWidget*>();
    ASSERT_NE(doppia, nullptr);
    ASSERT_NE(pagine, nullptr);
    QStringList visto;
    int usciteDoppia = -1, usciteNormale = -1;
    const auto guarda = [&] { visto << pagine->currentWidget()->objectName() << (doppia->isChecked() ? "doppia" : "normale"); };
    // A key that comes during a reading cycle acts when the cycle ends: each is looked at
    // a few cycles later.
    clk.scheduleIn(3000, [&] { premi(form, Qt::Key_F11); });
    clk.scheduleIn(3300, [&] {
        guarda();
        premi(form, Qt::Key_F10);   // the signals page
    });
    clk.scheduleIn(3600, [&] { premi(form, Qt::Key_F6); });   // left motor forward
    clk.scheduleIn(4000, [&] {
        usciteDoppia = board1.uscite();
        premi(form, Qt::Key_F8);    // stop
    });
    clk.scheduleIn(4300, [&] { premi(form, Qt::Key_F11); });
    clk.scheduleIn(4600, [&] {
        guarda();
        premi(form, Qt::Key_F6);
    });
    clk.scheduleIn(5000, [&] {
        usciteNormale = board1.uscite();
        premi(form, Qt::Key_F8);
    });
    clk.scheduleIn(5300, [&] { form.close(); });
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(visto, (QStringList{"PANELMENU", "doppia", "PANELSEGNALIDIGITALI", "normale"}));
    EXPECT_EQ(usciteDoppia & 0x1F, 0x11);
    EXPECT_EQ(usciteNormale & 0x1F, 0x01);
}

// The motor keys of a car bench without the debug option (the motor panel hidden): on the
// signals and slip-test pages they start their motor, F11 notwithstanding (no double speed
// on a car bench); on the brake page, which reads no presence input, nothing starts.
TEST_F(FormDiagnosi, ITastiMotoreSenzaPannello)
{
    const struct {
        const char* nome;
        QList<int> pagina;   // keys from the menu to the page
        int tasto;
        int uscite;          // the motor and double-speed bits after the key
    } casi[] = {
        {"segnali F6", {Qt::Key_F10}, Qt::Key_F6, 0x01},
        {"segnali F11 F6", {Qt::Key_F11, Qt::Key_F10}, Qt::Key_F6, 0x01},
        {"slittamento F9", {Qt::Key_F10, Qt::Key_F5}, Qt::Key_F9, 0x04},
        {"slittamento F10", {Qt::Key_F10, Qt::Key_F5}, Qt::Key_F10, 0x08},
        {"freno F9", {Qt::Key_F9}, Qt::Key_F9, 0x00},
    };
    programma.FLAGDEBUG = false;
    autoSuiRulli();
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
        bool pannello = true;
        int uscite = -1;
        // A key that comes during a reading cycle acts when the cycle ends, and a page is
        // entered once its inputs are switched: each key a second after the one before.
        qint64 t = 3000;
        for (const int tasto : k.pagina)
            clk.scheduleIn(t += 1000, [&form, tasto] { premi(form, tasto); });
        clk.scheduleIn(t += 1000, [&] {
            pannello = form.findChild<QWidget*>("PanelMotori")->isVisibleTo(&form);
            premi(form, k.tasto);
        });
        clk.scheduleIn(t += 2000, [&] {
            uscite = board1.uscite() & 0x1F;
            form.close();
        });
        form.show();
        QApplication::processEvents();
        EXPECT_FALSE(pannello);
        EXPECT_EQ(uscite, k.uscite);
        EXPECT_EQ(board1.uscite() & 0x0F, 0);   // stopped as the form closed
    }
}

// The font height in pixels a label or button is drawn with.
int pixel(const QWidget* w)
{
    return QFontInfo(w->font()).pixelSize();
}

// The captions of a panel (the labels of Tag 0, which share one scale) on show.
QList<QLabel*> didascalie(QWidget& form)
{
    QList<QLabel*> out;
    for (QLabel* l : form.findChildren<QLabel*>())
        if (l->isVisibleTo(&form) && l->property("Tag").toInt() == 0)
            out << l;
    return out;
}

TEST_F(FormControlli, IlRidimensionamentoAdattaICaratteriEIPulsanti)
{
    for (int modo = 1; modo <= 4; ++modo) {
        SCOPED_TRACE(modo);
        TFORMCONTROLLI form(programma, servizi, *scheda, modo);
        form.resize(1024, 768);
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(testutil::testiTagliati(&form), QStringList());
        const QList<QLabel*> prima = didascalie(form);
        ASSERT_FALSE(prima.isEmpty());
        const int didascaliaPrima = pixel(prima.first());

        form.resize(1600, 1000);
        QApplication::processEvents();
        const int grande = pixel(prima.first());
        EXPECT_TRUE(form.resized);
        ASSERT_GT(form.TEXTPERMIN, 0);
        EXPECT_GT(pixel(prima.first()), didascaliaPrima);
        // The captions share one scale of their heights.
        for (QLabel* l : didascalie(form))
            EXPECT_NEAR(pixel(l), std::max(kMinimoPixelFont, int(std::lround(l->height() * form.TEXTPERMIN / 100.0))), 1)
                << l->text().toStdString();
        // The buttons: a quarter of the width, 19 % of that high, half of it the caption.
        const auto* f4 = form.findChild<QPushButton*>(QStringLiteral("PULSANTE4"));
        EXPECT_EQ(f4->height(), std::lround(1600 / 4 / 100.0 * 19));
        EXPECT_EQ(pixel(f4), std::lround(f4->height() / 2.0));
        EXPECT_EQ(testutil::testiTagliati(&form), QStringList());
        testutil::salvaSchermata(&form, QStringLiteral("controlli%1").arg(modo));

        // Smaller again: the fonts follow and never hold the window at the larger size.
        form.resize(800, 600);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), QSize(800, 600));
        EXPECT_LT(pixel(prima.first()), grande);
        EXPECT_EQ(testutil::testiTagliati(&form), QStringList());
    }
}

// Services that translate a few texts of the diagnostics into English.
class Traduttore : public TSERVIZIPROVA {
public:
    QString TRADUCI(const QString& t) override
    {
        static const QHash<QString, QString> inglese{{"FRENO SINISTRO", "LEFT BRAKE"},
                                                     {"FRENO DESTRO", "RIGHT BRAKE"},
                                                     {"PESO SINISTRO", "LEFT WEIGHT"},
                                                     {"STOP (F2)", "PAUSE (F2)"},
                                                     {"Provafreni non connesso", "Brake tester not connected"}};
        return inglese.value(t, t);
    }
};

TEST_F(FormDiagnosi, TitoliTradottiBarreDellaPressioneERidimensionamento)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    programma.FLAG_FORZE_ESTRAPOLATE = true;
    autoSuiRulli();
    Traduttore traduttore;
    traduttore.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
    TFORMDIAGNOSIRULLI form(programma, traduttore, *scheda);
    form.resize(1024, 768);
    QStringList tagliati;
    bool controllato = false;
    // F9 on the menu: the brake page; F7: the right side; F5: the signals page.
    clk.scheduleIn(3000, [&] { premi(form, Qt::Key_F9); });
    clk.scheduleIn(4000, [&] {
        EXPECT_EQ(form.findChild<QLabel*>("titoloLabelFreno")->text(), "LEFT BRAKE");
        EXPECT_EQ(form.findChild<QPushButton*>("startBtn")->text(), "PAUSE (F2)");
        tagliati << testutil::testiTagliati(&form);
        premi(form, Qt::Key_F7);
        EXPECT_EQ(form.findChild<QLabel*>("titoloLabelFreno")->text(), "RIGHT BRAKE");
        EXPECT_FALSE(form.findChild<QPushButton*>("destraFrenoBtn")->isEnabled());
        EXPECT_TRUE(form.findChild<QPushButton*>("sinistraFrenoBtn")->isEnabled());
        premi(form, Qt::Key_F5);   // the signals page
    });
    clk.scheduleIn(5000, [&] {
        // The signals page titles each pair of values with its designed caption.
        QStringList titoli;
        for (const QLabel* l : didascalie(form))
            titoli << l->text();
        for (const char* t : {"VELOCITA' RULLINI [Km/h]", "VELOCITA' RULLI [Km/h]", "PEDALOMETRO [N]"})
            EXPECT_TRUE(titoli.contains(QLatin1String(t))) << t;
        // A truck bench with extrapolated forces shows the pressure; its sensor has no line here.
        EXPECT_TRUE(form.findChild<QProgressBar*>("PressioneSX")->isVisibleTo(&form));
        EXPECT_TRUE(form.findChild<QLabel*>("titoloPressione")->isVisibleTo(&form));
        tagliati << testutil::testiTagliati(&form);
        const auto* zero = form.findChild<QPushButton*>("zeroBtn");
        const int prima = pixel(zero);
        form.resize(1400, 1000);
        QApplication::processEvents();
        EXPECT_GT(pixel(zero), prima);
        tagliati << testutil::testiTagliati(&form);
        testutil::salvaSchermata(&form, QStringLiteral("diagnosisegnali"));
        form.resize(900, 640);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), QSize(900, 640));
        tagliati << testutil::testiTagliati(&form);
        // The motor panel's buttons work as their keys; a truck bench shows the double
        // speed with its key beside it.
        const auto* doppia = form.findChild<QCheckBox*>("doppiaVeloCheckBox");
        EXPECT_TRUE(doppia->isVisibleTo(&form));
        EXPECT_EQ(doppia->text(), QString::fromUtf8("Doppia velocità"));
        const auto* f11 = form.findChild<QLabel*>("LBF11");
        EXPECT_TRUE(f11 && f11->isVisibleTo(&form));
        EXPECT_EQ(f11 ? f11->text() : QString(), "F11");
        form.findChild<QPushButton*>("motoreSxAvantiBtn")->click();
    });
    clk.scheduleIn(5500, [&] {
        EXPECT_EQ(board1.uscite() & 0x0F, 1);
        form.findChild<QPushButton*>("stopMotoriBtn")->click();
    });
    clk.scheduleIn(5700, [&] {
        EXPECT_EQ(board1.uscite() & 0x0F, 0);
        controllato = true;
        form.close();
    });
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(controllato);
    EXPECT_EQ(tagliati, QStringList());
}

} // namespace
