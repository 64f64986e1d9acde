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
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// A truck roller bench on the simulated boards under the manual clock, lent to the main
// form over a fresh database with no homologation references stored. Two axles: the first
// drives on during the first run's zeroing, leaves after it, and the second drives on
// during the second run's.
struct BancoControlli {
    BancoControlli()
    {
        f.datiCompleti();
        f.config({{"NUMPORTA", 5}, {"RPM_OMOLOGAZIONE_SX", 0}, {"RPM_OMOLOGAZIONE_DX", 0}});
        for (benchsim::ControllerBoard* b : {&board1, &board2})
            celleEsempio(*b);
        bancoServizi(scheda, f.form, nonUsati, f.home);
        f.form.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        f.form.TIPOSCHEDA = 1;
        f.form.TIPOPFR = 1;
        veicolo.arrivaAlle(clk.nowMs() + 8000);
        for (int lato : {1, 2})
            veicolo.frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {6000, 0}, {12000, 1200}});
    }
    // The main form borrows the client for this test only.
    ~BancoControlli() { f.form.cypress = nullptr; }
    BancoControlli(const BancoControlli&) = delete;
    BancoControlli& operator=(const BancoControlli&) = delete;
    static benchsim::VeicoloConfig veicoloConfig()
    {
        benchsim::VeicoloConfig c;
        c.assi = {{4000, 4000}, {4000, 4000}};
        c.aderenza = 0.8;
        c.arrivoMs = 12000;
        return c;
    }
    QString riferimenti()
    {
        return dbtest::sqlite(f.dm.databaseFile(),
                              QStringLiteral("SELECT RPM_OMOLOGAZIONE_SX || ';' || RPM_OMOLOGAZIONE_DX FROM Configurazione"));
    }

    FormConDb f;
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    TconnectScheda scheda;
    TSERVIZIPROVA nonUsati;
    benchsim::VeicoloSuiRulli veicolo{line, board1, veicoloConfig()};
};

// The motor/reducer test twice in one form: the first run finds no homologation reference
// and stores the roller speed it measured; the second run starts from that stored
// reference (shown in "rpm riferimento"), checks against it and leaves it as it is.
TEST(ControlliApp, UnaSecondaProvaNelloStessoFormTieneIlRiferimentoMemorizzato)
{
    BancoControlli b;
    FormConDb& f = b.f;
    benchsim::VeicoloSuiRulli& veicolo = b.veicolo;

    const auto riferimenti = [&b] { return b.riferimenti(); };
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

// A reference the database refuses to store: its error is shown in the application's error
// report and logged, the run still closes as completed, and the row keeps no reference.
TEST(ControlliApp, UnRiferimentoCheIlDatabaseRifiutaSiMostra)
{
    BancoControlli b;
    QSqlQuery q(b.f.dm.database());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER rifiutaRiferimento BEFORE UPDATE OF RPM_OMOLOGAZIONE_SX ON "
                                      "Configurazione BEGIN SELECT RAISE(ABORT, 'riferimento rifiutato'); END")))
        << q.lastError().text().toStdString();
    bool completata = false;
    ChiudiModali modali([&](QWidget* w) {
        auto* form = qobject_cast<TFORMCONTROLLI*>(w);
        if (!form || completata)
            return;
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(form, &f3);
        completata = form->controlli().esito.completata;
    });
    apriControlli(b.f.form, 3);   // MOTORE/RIDUTTORE
    EXPECT_TRUE(completata);
    ASSERT_EQ(b.f.dialogs.calls().size(), 1) << b.f.dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(b.f.dialogs.calls()[0].text.contains("riferimento rifiutato")) << b.f.dialogs.texts()[0].toStdString();
    EXPECT_EQ(b.f.dialogs.calls()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(b.riferimenti(), "0.0;0.0");
    EXPECT_TRUE(testutil::readFile(b.f.home + "/error.log").contains("Configurazione non salvata: "));
}

} // namespace
