// The controls form as the controls menu opens it, over a fresh database, against the
// simulated truck roller bench under the manual clock: what a run stores in the
// configuration row is what the next run of the same form starts from.

#include "app/controlliapp.h"
#include "app/forminiziale.h"
#include "formdb.h"
#include "modali.h"

#include "../service/bancoservizi.h"
#include "../store/dbtestutil.h"

#include "service/formcontrolli.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The motor/reducer test twice in one form: the first run finds no homologation reference
// and stores the roller speed it measured; the second run starts from that stored
// reference (shown in "rpm riferimento"), checks against it and leaves it as it is.
TEST(ControlliApp, UnaSecondaProvaNelloStessoFormTieneIlRiferimentoMemorizzato)
{
    FormConDb f;
    f.datiCompleti();
    f.config({{"NUMPORTA", 5}, {"RPM_OMOLOGAZIONE_SX", 0}, {"RPM_OMOLOGAZIONE_DX", 0}});
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    for (benchsim::ControllerBoard* b : {&board1, &board2})
        celleEsempio(*b);
    TconnectScheda scheda;
    TSERVIZIPROVA nonUsati;
    bancoServizi(scheda, f.form, nonUsati, f.home);
    // The main form borrows the client for this test only.
    struct Sgancia {
        TFORMINIZIALE& form;
        ~Sgancia() { form.cypress = nullptr; }
    } sgancia{f.form};
    f.form.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    f.form.TIPOSCHEDA = 1;
    f.form.TIPOPFR = 1;

    // Two axles: the first drives on during the first run's zeroing, leaves after it, and
    // the second drives on during the second run's.
    benchsim::VeicoloConfig c;
    c.assi = {{4000, 4000}, {4000, 4000}};
    c.aderenza = 0.8;
    c.arrivoMs = 12000;
    benchsim::VeicoloSuiRulli veicolo(line, board1, c);
    veicolo.arrivaAlle(clk.nowMs() + 8000);
    for (int lato : {1, 2})
        veicolo.frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {6000, 0}, {12000, 1200}});

    const QString db = f.dm.databaseFile();
    const auto riferimenti = [&db] {
        return dbtest::sqlite(db, QStringLiteral("SELECT RPM_OMOLOGAZIONE_SX || ';' || RPM_OMOLOGAZIONE_DX FROM Configurazione"));
    };
    QString primaProva, secondaProva, mostratoPrima, mostratoDopo, esitoSecondaSX;
    bool completate = false;
    ChiudiModali modali([&](QWidget* w) {
        auto* form = qobject_cast<TFORMCONTROLLI*>(w);
        if (!form || !primaProva.isEmpty())
            return;
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(form, &f3);
        completate = form->controlli().esito.completata;
        primaProva = riferimenti();
        mostratoPrima = form->findChild<QLabel*>("RPMRIFSX")->text();
        veicolo.lascia();
        QApplication::sendEvent(form, &f3);
        completate = completate && form->controlli().esito.completata;
        secondaProva = riferimenti();
        mostratoDopo = form->findChild<QLabel*>("RPMRIFSX")->text();
        esitoSecondaSX = form->findChild<QLabel*>("RPMRULLOSX")->styleSheet();
    });
    apriControlli(f.form, 3);   // MOTORE/RIDUTTORE
    EXPECT_EQ(modali.classi.value(0), "TFORMCONTROLLI");
    ASSERT_TRUE(completate);
    const QStringList prima = primaProva.split(';');
    ASSERT_EQ(prima.size(), 2) << primaProva.toStdString();
    EXPECT_GT(prima[0].toDouble(), 0);
    EXPECT_GT(prima[1].toDouble(), 0);
    EXPECT_EQ(mostratoPrima, "0.0");
    // The second run read the stored reference, passed against it and kept it.
    EXPECT_EQ(mostratoDopo, QString::number(prima[0].toDouble(), 'f', 1));
    EXPECT_TRUE(esitoSecondaSX.contains("rgb(0,174,0)")) << esitoSecondaSX.toStdString();
    EXPECT_EQ(secondaProva, primaProva);
}

} // namespace
