// The roller diagnostics and the controls on the real clock over a pseudo-terminal: the
// motor started from the signals page stops on Esc, and a stop inside the release of the
// electric brake puts no motor bit on the wire, with the stop frame within a short bound.

#include "service/controlli.h"
#include "service/diagnosirulli.h"

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"
#include "bancoservizi.h"
#include "controllifixture.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The boards of the service tests on a pseudo-terminal answering within 2 ms, "COM5"
// pointed at it while the fixture lives, and the client and program state of
// `bancoServizi` with a short reply time-out.
class BancoServiziPty : public ::testing::Test {
protected:
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty{line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
    TconnectScheda scheda;
    TPROGRAMMA programma;
    TSERVIZIPROVA servizi;
    QString cartella = testutil::freshDir(QStringLiteral("servizitemporeale"));

    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        for (benchsim::ControllerBoard* b : {&board1, &board2}) {
            celleEsempio(*b);
            b->config().replyDelayMs = 2;
        }
        bancoServizi(scheda, programma, servizi, cartella);
        scheda.TIMEOUT = 100;
        qputenv("TARVISK_PORTS", ("COM5=" + pty.devicePath()).toLocal8Bit());
    }
    void TearDown() override
    {
        veicolo.reset();
        qunsetenv("TARVISK_PORTS");
    }
    // A vehicle of one axle, `kg` a wheel, that drives on `arrivoMs` from now.
    void asse(double kg, qint64 arrivoMs)
    {
        benchsim::VeicoloConfig c;
        c.assi = {{kg, kg}};
        c.arrivoMs = -1;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(platform::clock().nowMs() + arrivoMs);
    }
    // The electric brake of a truck bench on the client and the motor board.
    void frenoElettrico()
    {
        scheda.flagGestioneFrenoElettrico = true;
        scheda.FRENO_ELETTRICO_ATTIVO = kBitFrenoElettrico;
        board1.config().frenoElettrico = true;
    }
    // The diagnostics of a car bench, activated, on the signals page.
    std::unique_ptr<TDIAGNOSIRULLI> diagnosi()
    {
        programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        auto d = std::make_unique<TDIAGNOSIRULLI>(programma, servizi, scheda);
        d->attiva();
        EXPECT_EQ(d->RISP, 1);
        d->paginaSegnali();
        return d;
    }
};

TEST_F(BancoServiziPty, DiagnosiEscFermaIlMotoreSulFilo)
{
    asse(400, 0);
    const std::unique_ptr<TDIAGNOSIRULLI> diag = diagnosi();

    qint64 t0 = -1;
    QTimer::singleShot(300, [&] { diag->tasto(6); });
    QTimer::singleShot(900, [&] {
        t0 = platform::clock().nowMs();
        diag->tasto(27);
    });
    // A run that does not end fails instead of hanging.
    const qint64 limite = platform::clock().nowMs() + 5000;
    diag->esegui([&] { return platform::clock().nowMs() > limite; });
    ASSERT_TRUE(diag->chiuso());
    ASSERT_GE(t0, 0);
    ASSERT_FALSE(board1.storiaUscite().isEmpty());
    bool acceso = false;
    std::optional<qint64> fermata;
    for (const benchsim::UsciteEvento& e : board1.storiaUscite()) {
        acceso = acceso || (e.byte & 0x01);
        if (e.atMs >= t0 && (e.byte & kBitMotori) == 0 && !fermata)
            fermata = e.atMs;
    }
    EXPECT_TRUE(acceso);
    ASSERT_TRUE(fermata.has_value());
    EXPECT_LT(*fermata - t0, 250);
    EXPECT_EQ(board1.uscite() & kBitMotori, 0);
}

// A stop 0.1, 0.5 or 0.9 s into the brake release of a motor start, by a key or the form
// closing: no motor bit on the wire, the stop's first byte within 250 ms.
struct FermataReale {
    const char* nome;
    qint64 ms;
};
void PrintTo(const FermataReale& f, std::ostream* os) { *os << f.nome << " at " << f.ms << " ms"; }

class DiagnosiRilascioPty : public BancoServiziPty, public ::testing::WithParamInterface<FermataReale> {};

TEST_P(DiagnosiRilascioPty, NessunBitMotoreSulFilo)
{
    const FermataReale& caso = GetParam();
    asse(400, 0);
    const std::unique_ptr<TDIAGNOSIRULLI> diag = diagnosi();
    frenoElettrico();
    TDIAGNOSIRULLI& d = *diag;
    FermataNelRilascio fermata(line, board1, caso.ms, [&] {
        if (caso.nome == std::string("Esc"))
            d.tasto(27);
        else if (caso.nome == std::string("F8"))
            d.tasto(8);
        else
            d.chiudi();
    });
    QTimer::singleShot(200, [&] { d.tasto(6); });
    // Until the stop's brake byte has followed (a second after the stop), at most 6 s.
    const qint64 limite = platform::clock().nowMs() + 6000;
    d.esegui([&] {
        const qint64 ora = platform::clock().nowMs();
        return ora > limite || (fermata.fermataMs >= 0 && ora > fermata.fermataMs + 1300);
    });
    verificaFermataNelRilascio(line, board1, fermata, caso.ms, 250);
    EXPECT_EQ(board1.uscite(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tempi, DiagnosiRilascioPty,
                         ::testing::Values(FermataReale{"Esc", 100}, FermataReale{"F8", 500},
                                           FermataReale{"chiusura", 900}),
                         [](const auto& info) { return std::string(info.param.nome) + "_" + std::to_string(info.param.ms); });

class ControlliRilascioPty : public BancoServiziPty, public ::testing::WithParamInterface<FermataReale> {};

TEST_P(ControlliRilascioPty, AttritoNessunBitMotoreSulFilo)
{
    const FermataReale& caso = GetParam();
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    board1.config().versione = QStringLiteral("QM rev3.1");
    frenoElettrico();
    // The empty rollers first, then the presence simulator.
    asse(0.001, 2500);
    VistaRegistrata vista;
    TCONTROLLI controlli(programma, servizi, scheda, vista);
    controlli.TIPOTEST = TCONTROLLI::Attrito;
    controlli.attiva();
    FermataNelRilascio fermata(line, board1, caso.ms, [&] {
        if (caso.nome == std::string("Esc"))
            controlli.ESC();
        else if (caso.nome == std::string("F4"))
            controlli.F4();
        else
            controlli.chiudi();
    });
    // A control that does not end fails instead of hanging.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the control did not end: " << vista.messaggi.join(" | ").toStdString();
        controlli.ESC();
    });
    limite.start(30000);
    controlli.F3();
    limite.stop();
    EXPECT_FALSE(controlli.esito.completata);
    verificaFermataNelRilascio(line, board1, fermata, caso.ms, 250);
    EXPECT_EQ(board1.uscite(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tempi, ControlliRilascioPty,
                         ::testing::Values(FermataReale{"Esc", 100}, FermataReale{"F4", 500},
                                           FermataReale{"chiusura", 900}),
                         [](const auto& info) { return std::string(info.param.nome) + "_" + std::to_string(info.param.ms); });

} // namespace
