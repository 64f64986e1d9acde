// The Serbian and UK forms through two stretches of a test, against the simulated bench
// under the manual clock: an axle weighed on the external scales and then braked, and the
// step charts F2 shows over a suspension wheel's result. The operator looks at the screen
// every 100 ms of the bench: the car comes onto the scales or the rollers when asked and
// leaves when asked, and a script of moves answers the screens.

#include "formedizioni.h"
#include "provafixtures.h"
#include "provaukfixture.h"

#include "benchsim/sospensioni.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>

namespace {

// The editions in formEdizioni.
constexpr std::size_t kSerbia = 1;
constexpr std::size_t kUK = 2;

} // namespace

class FormPassi : public ProvaRulli {
protected:
    std::unique_ptr<TFORMPROVARULLIBASE> form;
    std::unique_ptr<benchsim::PannelliSospensione> pannelli;
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    // Every screen seen, in order.
    QStringList storia;
    // A move: once a screen holds `testo`, `azione` runs (it may press keys); the next move
    // waits for a screen that differs from this one.
    struct Mossa {
        const char* testo;
        std::function<void()> azione;
    };
    std::deque<Mossa> copione;
    QString ultimaMossa;
    bool chiusa = false;
    int pressioniEsc = 0;
    // F3 on every new screen that offers "F3 - AVANTI" and is not the next move's, until the
    // final summary.
    bool finale = false;
    qint64 limiteMs = 0;

    // The three centre lines and the key row's enabled captions ("-" when hidden).
    QString schermo() const { return testiEPulsanti(*form); }
    // `a` shows in front of `b` (both shown, `a` raised after `b`).
    bool davanti(const QWidget* a, const QWidget* b) const
    {
        const QObjectList& fratelli = a->parentWidget()->children();
        return !a->isHidden() && !b->isHidden() && fratelli.indexOf(a) > fratelli.indexOf(b);
    }
    void premi(Qt::Key k) { premiSulForm(form.get(), k, pressioniEsc); }
    void dopo(qint64 ms, std::function<void()> azione) { dopoSeVivo(clk, vivo, ms, std::move(azione)); }
    void premiTra(qint64 ms, Qt::Key k)
    {
        dopo(ms, [this, k] { premi(k); });
    }
    void passo()
    {
        if (!form || !form->isVisible()) {
            chiusa = true;
            return;
        }
        if (clk.nowMs() > limiteMs) {
            // The test never came where it should: it leaves.
            if (clk.nowMs() % 1000 < 100)
                premi(Qt::Key_Escape);
            return;
        }
        const QString s = schermo();
        if (storia.isEmpty() || storia.last() != s)
            storia << s;
        const bool sulRulli = veicolo->asseSuiRulli() != 0;
        if (!sulRulli
            && (s.startsWith("AVVIO PROVA|SALIRE SULLE PESE|") || s.startsWith("AVVIO PROVA|SALIRE SUI RULLI|")
                || s.startsWith("MASSA ASSE VEICOLO|") || s.startsWith("ATTENZIONE|PARTENZA PANNELLO SINISTRO|")))
            veicolo->arriva();
        if (sulRulli && (s.startsWith("USCIRE DAI RULLI|") || s.startsWith("USCIRE DAI PANNELLI|")))
            veicolo->lascia();
        if (s == ultimaMossa)
            return;
        ultimaMossa.clear();
        if (!copione.empty() && s.contains(QLatin1String(copione.front().testo))) {
            ultimaMossa = s;
            const Mossa m = copione.front();
            copione.pop_front();
            m.azione();
            return;
        }
        if (s.contains("[F1 - RIPETI|F2 - SALVA|F3 - STAMPA|F4 - USCITA]")) {
            finale = true;
            return;
        }
        if (s.contains("F3 - AVANTI")) {
            ultimaMossa = s;
            premiTra(300, Qt::Key_F3);
        }
    }
    void sonda()
    {
        dopo(100, [this] {
            sonda();
            passo();
        });
    }
    // Shows the form, whose run starts, and lets the bench time go on until `fine` (the
    // test stopped after at most `limite` of the bench: Esc).
    void mostraEAttendi(const std::function<bool()>& fine, qint64 limite)
    {
        limiteMs = clk.nowMs() + limite;
        sonda();
        mostraEAttendiSulBanco(*form, clk, vivo, fine);
    }
    // A car of one axle (400 kg a wheel) that comes when asked, braked as the edition
    // brakes: the Serbian hold and ramp, the UK pedal of its lock run and its gradual braking.
    // With `diNuovo` the car, once off the suspension panels, comes back onto the rollers.
    void autoUnAsse(std::size_t edizione, bool diNuovo = false)
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.VEICOLOINESAME.NUMASSI = 1;
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        benchsim::VeicoloConfig v;
        v.assi = {{400, 400}};
        v.arrivoMs = -1;
        v.ripeteGiro = diNuovo;
        if (edizione == kUK) {
            servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
            v.inizioSlittamento = 0.72;
        }
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, v);
        if (edizione == kUK) {
            veicolo->pedale(1, corseUK(400, false));
        } else {
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 400));
        }
    }
    // The suspension panels under the car, sampled every 8 ms: each wheel's plate dips 12
    // times to 250 kg.
    void pannelliConBuche()
    {
        board1.config().periodoCampioniMs = 8;
        benchsim::ProfiloSospensione buche;
        buche.minimiKg.assign(12, 250);
        pannelli = std::make_unique<benchsim::PannelliSospensione>(line, board1);
        pannelli->profili(1, {buche});
        pannelli->profili(2, {buche});
    }
    void nuovoForm(std::size_t edizione)
    {
        form = formEdizioni(programma, servizi)[edizione].crea();
        form->prova().pedalometroClient = nullptr;
        storia.clear();
        chiusa = finale = false;
        ultimaMossa.clear();
        vivo = std::make_shared<bool>(true);
    }
    void TearDown() override
    {
        *vivo = false;
        form.reset();
        pannelli.reset();
        ProvaRulli::TearDown();
    }
};

// A bench whose axles are weighed on the external scales (a model with them: the program
// sets both the external scales and the separate weighing cells, read on the board's
// weight inputs 1 and 2), with and without the suspension test: the car is weighed on the
// scales, has its suspension tested on the panels when the test is on, is driven onto the
// rollers, braked, and its step gets its results and its summary; the test ends on the
// final summary with the motors stopped. The Serbian test takes the axle's mass from the
// scales; the UK test weighs nothing there. F1 during the Serbian idle-speed reading asks
// for the step again: its phases start over from the motor start and the axle is braked
// (and, as F1 asked, the step is made again after its summary).
TEST_F(FormPassi, AnAxleWeighedOnTheExternalScalesIsBraked)
{
    programma.FLAG_PESE_ESTERNE = true;
    programma.PESE_SEPARATE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    struct Caso {
        const char* nome;
        std::size_t edizione;
        bool sospensioni;
        bool f1;   // F1 during the idle-speed reading
    };
    const Caso casi[] = {
        {"Serbian", kSerbia, false, false},
        {"Serbian, suspension test", kSerbia, true, false},
        {"Serbian, F1 during the idle-speed reading", kSerbia, false, true},
        {"UK", kUK, false, false},
        {"UK, suspension test", kUK, true, false},
    };
    constexpr const char* kVuoto = "NON FRENARE|MISURA VELOCITA' A VUOTO|";
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoUnAsse(c.edizione, c.sospensioni);
        servizi.CONFIGURAZIONE.PROVASOSATTIVA = c.sospensioni;
        if (c.sospensioni)
            pannelliConBuche();
        nuovoForm(c.edizione);
        if (c.f1)
            copione = {{kVuoto, [this] { premiTra(300, Qt::Key_F1); }}};
        mostraEAttendi([this] { return finale || chiusa; }, 10 * 60 * 1000);
        const std::string visti = storia.join('\n').toStdString();
        ASSERT_TRUE(finale) << visti;
        EXPECT_TRUE(copione.empty()) << visti;
        EXPECT_EQ(storia.filter("SALIRE SULLE PESE").isEmpty(), c.edizione == kUK) << visti;
        EXPECT_EQ(storia.filter("ATTESA REGIME PANNELLO DESTRO").isEmpty(), !c.sospensioni) << visti;
        if (c.edizione == kSerbia) {
            qsizetype letture = 0;
            for (qsizetype k = 0; k < storia.size(); ++k)
                letture += storia[k].startsWith(kVuoto) && (k == 0 || !storia[k - 1].startsWith(kVuoto)) ? 1 : 0;
            if (c.f1) {
                EXPECT_GE(letture, 2) << visti;
            } else {
                EXPECT_EQ(letture, 1) << visti;
            }
        }
        // The step summary, reached once: the braking was made at the first attempt.
        const qsizetype riepiloghi = storia.filter("[F1 - RIPETI|F2 - GRAFICO|F3 - AVANTI|F4 - USCITA]").size();
        if (c.f1) {
            EXPECT_GE(riepiloghi, 1) << visti;
        } else {
            EXPECT_EQ(riepiloghi, 1) << visti;
        }
        const TPROVARULLIBASE& p = form->prova();
        EXPECT_TRUE(p.PROVATERMINATA);
        const TRISULTATIASSE& r = p.RISULTATIVEICOLO[1];
        EXPECT_GT(r.FRENOSX, 1000);
        EXPECT_GT(r.FRENODX, 1000);
        if (c.edizione == kSerbia) {
            EXPECT_NEAR(r.PESOSX, 400 * 9.81, 12);
            EXPECT_NEAR(r.PESODX, 400 * 9.81, 12);
            EXPECT_GT(r.EFFSX, 0);
        }
        EXPECT_EQ(ultimaUscita(), 0);
        form.reset();
        pannelli.reset();
        veicolo.reset();
        servizi.CONFIGURAZIONE.PROVASOSATTIVA = false;
    }
}

// F2 at a suspension wheel's result shows the step charts in front of it; F3 accepts the
// result and the test goes on, the charts staying open (behind the screens that follow)
// until F2 takes them away: at the next wheel's result F2 takes them away, and F2 again
// shows them in front of it.
TEST_F(FormPassi, TheStepChartsF2ShowsOverAWheelsResultStayOpen)
{
    for (const std::size_t edizione : {kSerbia, kUK}) {
        SCOPED_TRACE(edizione == kSerbia ? "Serbian" : "UK");
        autoUnAsse(edizione);
        servizi.CONFIGURAZIONE.PROVASOSATTIVA = true;
        pannelliConBuche();
        nuovoForm(edizione);
        TFORMPROVARULLIBASE& f = *form;
        bool graficiSulRisultato = false, graficiDopo = false, testiDavanti = false;
        bool tolti = false, diNuovo = false;
        constexpr const char* kRisultato = "[F1 - RIPETI||F3 - AVANTI|F4 - USCITA]";
        copione = {
            {kRisultato,
             [&] {
                 premiTra(300, Qt::Key_F2);
                 dopo(400, [&] { graficiSulRisultato = davanti(f.panelGrafico, f.PanelGraficoSOS); });
                 premiTra(600, Qt::Key_F3);
             }},
            {"NON SCENDERE DAI PANNELLI||",
             [&] {
                 graficiDopo = !f.panelGrafico->isHidden();
                 testiDavanti = davanti(f.PanelTESTI, f.panelGrafico);
             }},
            {kRisultato,
             [&] {
                 premiTra(300, Qt::Key_F2);
                 dopo(400, [&] { tolti = f.panelGrafico->isHidden(); });
                 premiTra(600, Qt::Key_F2);
                 dopo(700, [&] { diNuovo = davanti(f.panelGrafico, f.PanelGraficoSOS); });
                 premiTra(900, Qt::Key_Escape);
             }},
        };
        mostraEAttendi([this] { return chiusa; }, 5 * 60 * 1000);
        const std::string visti = storia.join('\n').toStdString();
        EXPECT_TRUE(copione.empty()) << visti;
        EXPECT_TRUE(graficiSulRisultato) << visti;
        EXPECT_TRUE(graficiDopo) << visti;
        EXPECT_TRUE(testiDavanti) << visti;
        EXPECT_TRUE(tolti) << visti;
        EXPECT_TRUE(diNuovo) << visti;
        EXPECT_TRUE(chiusa) << visti;
        EXPECT_EQ(ultimaUscita(), 0);
        form.reset();
        pannelli.reset();
        veicolo.reset();
    }
}
