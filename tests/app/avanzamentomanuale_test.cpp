// "Avanzamento Manuale" from the vehicle entry to the test: the operator ticks or unticks
// it in the entry form, which stores it in the configuration row on confirmation, and the
// test the main form opens for the bench (each roller edition, the plate bench) reads it
// from there. Ticked, the summary of a passing step waits for F3; unticked, the test goes
// on by itself a few seconds after the summary. The program runs on its real windows
// offscreen against the simulated demonstration bench under the manual clock; the
// operator presses F3 wherever the test asks for it before the first step's summary and
// nothing on that summary until the check is done, then leaves the test with Esc.

#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "bancodimostrativo.h"
#include "benchsim/pedalmeter.h"
#include "platetest/formprovapiastre.h"
#include "platetest/provapiastre.h"
#include "platform/dialogs.h"
#include "programmadb.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/provarullibase.h"
#include "store/dm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

struct BancoAvanzamento {
    const char* nome;
    int paese;            // the configuration's country
    bool piastre;         // the four-plate car bench
    qint64 attesaMs;      // how long the summary of a passing step stays before the test goes on
};

void PrintTo(const BancoAvanzamento& b, std::ostream* os)
{
    *os << b.nome;
}

// The roller summary goes on once more than 3 whole seconds have passed; the plate
// summary 2 s after the run.
const BancoAvanzamento kBanchiAvanzamento[] = {
    {"Base", 0, false, 4000},
    {"Serbia", 2, false, 4000},
    {"UK", 1, false, 4000},
    {"Piastre", 0, true, 2000},
};

// What the operator saw of the first step's summary (bench times, -1: not reached).
struct VistoRiepilogo {
    qint64 riepilogo = -1;      // the summary came up, waiting for the operator
    qint64 fine = -1;           // it stopped waiting
    qint64 f3 = -1;             // the operator pressed F3 on it
    bool regolare = false;      // the step passed its judgement
    bool spuntaAttiva = false;     // the entry form offered the tick
    bool spuntaMostrata = false;   // and showed it ticked when it opened
};

class AvanzamentoManuale : public ::testing::TestWithParam<BancoAvanzamento> {
protected:
    BancoDimostrativo banco{GetParam().paese, GetParam().piastre};
    platform::ManualClock& clk = banco.clk;
    // The driver's foot on a serial pedal meter on COM6: a passing step has its command
    // force (the Serbian and UK editions judge it with or without a meter, the plate test
    // finds a step without one irregular).
    benchsim::PedalMeter pedaliera;
    benchsim::InProcessLine lineaPedaliera{QStringLiteral("COM6"), pedaliera};
    platform::DialogScript dialoghi;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFORMINIZIALE> form;

    // How long the ticked summary is watched before the operator's F3.
    static constexpr qint64 kOsservazioneMs = 10000;

    void SetUp() override
    {
        const QString errore = banco.prepara(QStringLiteral("avanzamentomanuale"));
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        pedaliera.setPedals(300, 300);
        pedaliera.startReadings(100);
        dm = std::make_unique<TDM>();
        form = std::make_unique<TFORMINIZIALE>();
        form->show();
        ASSERT_TRUE(form->startupDone());
        // The meter as the configuration form stores it.
        scriviConfigurazione(*dm, {{"TIPOPEDOMETRO", 1}, {"NUMPORTAPED", 6}});
    }

    void TearDown() override
    {
        form.reset();
        dm.reset();
    }

    // The summary of the step just measured waits for the operator's decision.
    static bool riepilogoInAttesa(QWidget* w)
    {
        if (auto* r = dynamic_cast<TFORMPROVARULLIBASE*>(w))
            return r->RIEPILOGO->isVisible() && r->prova().FLAG_RIEPILOGO_PARZIALE;
        if (auto* p = dynamic_cast<TFORMPROVAPIASTRE*>(w))
            return p->RIEPILOGO->isVisible() && p->prova().PROVAATTIVA;
        return false;
    }
    static QPushButton* f3(QWidget* w)
    {
        if (auto* r = dynamic_cast<TFORMPROVARULLIBASE*>(w))
            return r->PULSANTE[2];
        if (auto* p = dynamic_cast<TFORMPROVAPIASTRE*>(w))
            return p->PULSANTE[2];
        return nullptr;
    }

    // TEST FRENI: the car entered with the tick as given, the test run to its first step's
    // summary and watched there, then left.
    VistoRiepilogo prova(bool spuntato)
    {
        VistoRiepilogo v;
        bool uscita = false;
        qint64 ultimoTasto = -1000000;
        QElapsedTimer reale;
        QElapsedTimer ultimoReale;
        ultimoReale.start();
        const auto guarda = [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* e = qobject_cast<TFORMINSERIMENTO*>(w); e && e->isVisible()) {
                // Back from the test left early, the entry form is closed.
                if (uscita) {
                    e->reject();
                    return;
                }
                if (reale.isValid())
                    return;
                reale.start();
                v.spuntaAttiva = e->AVANZAMENTOMANUALE->isVisible() && e->AVANZAMENTOMANUALE->isEnabled();
                v.spuntaMostrata = e->AVANZAMENTOMANUALE->isChecked();
                e->EDTARGA->setText("DM123AB");
                e->EDDATAPRIMAIMM->setText("15/03/2014");
                e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
                e->CBAZSTAZ->setCurrentIndex(0);
                if (e->AVANZAMENTOMANUALE->isChecked() != spuntato)
                    e->AVANZAMENTOMANUALE->click();
                QTimer::singleShot(0, e, [e] { e->OKBTNClick(); });
                return;
            }
            QPushButton* b = f3(w);
            if (!b || !w->isVisible())
                return;
            const qint64 ora = clk.nowMs();
            if (uscita || ora > 600000 || reale.elapsed() > 90000) {
                uscita = true;
                if (ora - ultimoTasto >= 500 || ultimoReale.elapsed() >= 500) {
                    ultimoTasto = ora;
                    ultimoReale.restart();
                    QTest::keyClick(w, Qt::Key_Escape);
                }
                return;
            }
            const bool attesa = riepilogoInAttesa(w);
            if (v.riepilogo < 0) {
                if (attesa) {
                    v.riepilogo = ora;
                    if (auto* p = dynamic_cast<TFORMPROVAPIASTRE*>(w))
                        v.regolare = p->prova().PROVAREGOLARE;
                    if (auto* r = dynamic_cast<TFORMPROVARULLIBASE*>(w))
                        v.regolare = r->prova().riepilogoPasso.esito;
                    return;
                }
                // Before the summary: F3 wherever the test asks for it (the UK motors
                // wait for it with the manual advance), once a second at most.
                const bool offerto = b->isVisibleTo(w) && b->isEnabled() && b->text().trimmed() == "F3 - AVANTI";
                if (offerto && !GetParam().piastre && (ora - ultimoTasto >= 1000 || ultimoReale.elapsed() >= 1000)) {
                    ultimoTasto = ora;
                    ultimoReale.restart();
                    QTest::keyClick(w, Qt::Key_F3);
                }
                return;
            }
            if (v.fine < 0 && !attesa) {
                v.fine = ora;
                uscita = true;
                return;
            }
            if (v.fine < 0 && v.f3 < 0 && ora - v.riepilogo >= kOsservazioneMs) {
                v.f3 = ora;
                QTest::keyClick(w, Qt::Key_F3);
            }
        };
        QTimer reali;
        QObject::connect(&reali, &QTimer::timeout, guarda);
        reali.start(20);
        bool attivo = true;
        std::function<void()> operatore = [&] {
            if (!attivo)
                return;
            guarda();
            clk.scheduleIn(100, operatore);
        };
        operatore();
        form->TESTFRENIClick();
        attivo = false;
        reali.stop();
        return v;
    }
};

} // namespace

TEST_P(AvanzamentoManuale, APassingStepWaitsForF3OnlyWhenTicked)
{
    const BancoAvanzamento& b = GetParam();
    // Ticked first: the second entry form shows the tick the first one stored.
    for (const bool spuntato : {true, false}) {
        SCOPED_TRACE(spuntato ? "ticked" : "unticked");
        const VistoRiepilogo v = prova(spuntato);
        EXPECT_TRUE(v.spuntaAttiva);
        EXPECT_EQ(v.spuntaMostrata, !spuntato);
        EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("AVANZAMENTOMANUALE").asBoolean(), spuntato);
        ASSERT_GE(v.riepilogo, 0) << "no step summary; " << dialoghi.texts().join("\n").toStdString();
        EXPECT_TRUE(v.regolare);
        if (spuntato) {
            // Still waiting when the operator pressed F3, which ended it.
            EXPECT_GE(v.f3, v.riepilogo + kOsservazioneMs);
            ASSERT_GE(v.fine, v.f3);
            EXPECT_LE(v.fine - v.f3, 1000);
        } else {
            EXPECT_EQ(v.f3, -1);
            ASSERT_GE(v.fine, 0) << "the summary kept waiting";
            EXPECT_GE(v.fine - v.riepilogo, b.attesaMs - 200);
            EXPECT_LE(v.fine - v.riepilogo, b.attesaMs + 1500);
        }
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (banco.automobile) {
        EXPECT_EQ(banco.scheda.uscite() & 0x0F, 0) << "motors left running";
    }
}

INSTANTIATE_TEST_SUITE_P(Banchi, AvanzamentoManuale, ::testing::ValuesIn(kBanchiAvanzamento),
                         [](const ::testing::TestParamInfo<BancoAvanzamento>& i) { return std::string(i.param.nome); });
