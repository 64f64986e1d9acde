// The roller diagnostics against the simulated bench: speeds and revolutions, the motor
// interlock on the presence inputs, the slip test, and what activation reads of the boards.

#include "diagnosifixture.h"

#include "casinumerobit.h"

namespace {

TEST(GiriAlMinuto, DaVelocitaEDiametro)
{
    struct Caso {
        double kmh, diametro;
        int giri;
    };
    for (const Caso& c : {Caso{5, 202, 131}, Caso{5, 0, 0}, Caso{5, -10, 0}, Caso{0, 202, 0}, Caso{10, 202, 263}}) {
        SCOPED_TRACE(c.diametro);
        EXPECT_EQ(giriAlMinuto(c.kmh, c.diametro), c.giri);
    }
}

TEST_F(DiagnosiBanco, GiriDeiRulliSulDiametroDellaScheda)
{
    crea();
    scheda->settaRulli(4, 4, 202, 0);
    diag->vel[4] = 5;
    diag->vel[2] = 5;
    EXPECT_EQ(diag->giriRulloSX(), 131);
    // A bench without the small-roller diameter shows no revolutions rather than a fault.
    EXPECT_EQ(diag->giriRullinoSX(), 0);
}

TEST_F(DiagnosiBanco, AvvioRifiutatoConUnaPresenzaAssente)
{
    autoSuiRulli();
    segnali();
    cicli(200);
    ASSERT_TRUE(diag->PRESENZASXF && diag->PRESENZADXF);
    // The right wheel leaves between two cycles: the start reads the inputs afresh.
    veicolo->caloPresenza(2, clk.nowMs(), clk.nowMs() + 60000);
    // The refusal is shown as written, whatever the translation table holds.
    servizi.traduzioni.insert("Impossibile avviare motore - rullini non presenti ", "Cannot start motor");
    const qint64 t0 = clk.nowMs();
    EXPECT_FALSE(diag->avviaMotore(TDIAGNOSIRULLI::Motore::SxAvanti));
    EXPECT_FALSE(diag->avviaMotore(TDIAGNOSIRULLI::Motore::DxAvanti));
    EXPECT_EQ(messaggi, QStringList({"Impossibile avviare motore - rullini non presenti ",
                                     "Impossibile avviare motore - rullino non presente "}));
    EXPECT_FALSE(diag->MOTORI_ON());
    EXPECT_FALSE(avvioDopo(t0));
}

// The motor keys start nothing on the brake page, which reads no presence input; on the
// signals page they start the motor with the motor panel hidden (no debug option) too.
TEST_F(DiagnosiBanco, TastiMotoreSoloSullePagineConPresenze)
{
    programma.FLAGDEBUG = false;
    autoSuiRulli();
    crea();
    diag->attiva();
    ASSERT_FALSE(diag->pannelloMotori);
    diag->paginaFreno();
    const qint64 t0 = clk.nowMs();
    diag->tasto(9);   // right motor forward on the brake page
    cicli(200);
    EXPECT_FALSE(avvioDopo(t0));
    EXPECT_FALSE(diag->MOTORI_ON());
    diag->paginaSegnali();
    diag->tasto(6);
    cicli(200);
    EXPECT_TRUE(avvioDopo(t0));
    EXPECT_TRUE(diag->MOTORI_ON());
    EXPECT_EQ(motori(board1), 1);
}

TEST_F(DiagnosiBanco, PresenzaPersaFermaIMotoriAlCicloSuccessivo)
{
    autoSuiRulli();
    segnali();
    diag->tasto(6);
    cicli(1000);
    ASSERT_EQ(motori(board1), 1);
    const qint64 calo = clk.nowMs() + 500;
    veicolo->caloPresenza(1, calo, calo + 200);
    cicli(3000);
    const std::optional<qint64> f = fermataDopo(calo);
    ASSERT_TRUE(f.has_value());
    // The next cycle: one period and its reads.
    EXPECT_LE(*f - calo, 30 + 20);
    EXPECT_FALSE(avvioDopo(*f));
    EXPECT_FALSE(diag->MOTORI_ON());
}

TEST_F(DiagnosiBanco, SlittamentoOltreLaSogliaFermaIMotoriEBloccaLaForza)
{
    autoSuiRulli();
    // 5 km/h unloaded; from 3 s after the start the left wheel turns at 70 %.
    veicolo->rullinoRallentato(1, benchsim::EventoSim::MotoriAccesi, 3000, 0.7);
    segnali();
    diag->tasto(6);
    cicli(1500);
    diag->tasto(5);
    ASSERT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Slittamento);
    EXPECT_NEAR(diag->velocitarullinosxvuoto, 5.0, 0.05);
    cicli(3000);
    EXPECT_TRUE(diag->raggiuntoslittamento);
    EXPECT_TRUE(diag->lampadaSlittamentoSX);
    EXPECT_FALSE(diag->lampadaSlittamentoDX);
    EXPECT_FALSE(diag->MOTORI_ON());
    EXPECT_EQ(motori(board1), 0);
    // The brake cells are no longer read once the threshold is passed.
    const qint64 dopo = clk.nowMs();
    const double forza = diag->dati[3];
    cicli(500);
    int letture = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        letture += r.atMs >= dopo && r.letter == 'R' ? 1 : 0;
    EXPECT_EQ(letture, 0);
    EXPECT_EQ(diag->dati[3], forza);
}

// A car bench with nothing at the second board's address: its slip page reads the right
// brake cell there and gets no reply, while the first board answers the presence inputs.
// A motor started on the signals page keeps running on the slip page, and so does one
// started there; the vehicle leaving still stops it.
class SlittamentoSenzaSecondaScheda : public DiagnosiBanco, public ::testing::WithParamInterface<bool> {};

TEST_P(SlittamentoSenzaSecondaScheda, IMotoriGiranoFinoAllUscitaDelVeicolo)
{
    const bool avviatoSuiSegnali = GetParam();
    board2.setFault(0, benchsim::BoardFault::silence());
    autoSuiRulli();
    segnali();
    if (avviatoSuiSegnali) {
        diag->tasto(6);
        cicli(1500);
        ASSERT_EQ(motori(board1), 1);
    }
    diag->tasto(5);
    ASSERT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Slittamento);
    if (!avviatoSuiSegnali) {
        cicli(200);
        diag->tasto(6);
        cicli(1500);
        ASSERT_EQ(motori(board1), 1);
    }
    const qint64 t0 = clk.nowMs();
    cicli(6000);
    EXPECT_FALSE(fermataDopo(t0).has_value());
    EXPECT_TRUE(diag->MOTORI_ON());
    EXPECT_EQ(motori(board1), 1);
    EXPECT_FALSE(diag->raggiuntoslittamento);
    // The left brake cell is read; the right one, never answered, keeps its value.
    EXPECT_EQ(diag->dati[4], 0);
    const qint64 calo = clk.nowMs() + 500;
    veicolo->caloPresenza(1, calo, calo + 60000);
    cicli(6000);
    const std::optional<qint64> f = fermataDopo(calo);
    ASSERT_TRUE(f.has_value());
    // At most one cycle: the unanswered cell (one round of three sends) and the inputs.
    EXPECT_LE(*f - calo, 3 * 500 + 300 + 30 + 20);
    EXPECT_FALSE(diag->MOTORI_ON());
}

INSTANTIATE_TEST_SUITE_P(Avvio, SlittamentoSenzaSecondaScheda, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "sullaPaginaSegnali" : "sullaPaginaSlittamento"; });

TEST_F(DiagnosiBanco, SlittamentoCalcolatoDelCamion)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    crea();
    diag->vel[4] = 4;
    diag->vel[2] = 3;
    diag->slittamentoImpostato = 30;
    diag->modalita = QStringLiteral("SL");
    diag->LETTURACONTINUA = false;
    // The evaluation runs with the page's reads; without reading only the numbers matter.
    diag->LETTURACONTINUA = true;
    board1.setFault(0, benchsim::BoardFault::silence());
    board2.setFault(0, benchsim::BoardFault::silence());
    diag->suCiclo = [&] {
        EXPECT_NEAR(diag->slittamentoSX, 28.75, 1e-9);
    };
    diag->ciclo();
}

// On a truck bench the slip test sends the stop in every cycle while a side stays above
// the threshold, and lights that side's lamp; the threshold is not latched there.
TEST_F(DiagnosiBanco, SlittamentoDelCamionFermaAOgniCiclo)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    crea();
    diag->attiva();
    diag->slittamentoImpostato = 25;
    diag->modalita = QStringLiteral("SL");
    diag->LETTURACONTINUA = true;
    // The bench's reads fail: the speeds stay as set (roller 4 km/h, sensing roll 3 km/h).
    for (benchsim::ControllerBoard* b : {&board1, &board2})
        for (char lettera : {'I', 'R'})
            b->setFault(lettera, benchsim::BoardFault::silence());
    diag->vel[4] = 4;
    diag->vel[2] = 3;
    const qint64 t0 = clk.nowMs();
    for (int i = 0; i < 3; ++i)
        diag->ciclo();
    int fermate = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        fermate += r.atMs >= t0 && r.address == 1 && r.letter == 'O' && !r.data.isEmpty()
                       && (static_cast<quint8>(r.data.at(0)) & kBitMotori) == 0
                   ? 1
                   : 0;
    EXPECT_EQ(fermate, 3);
    EXPECT_NEAR(diag->slittamentoSX, 28.75, 1e-9);
    EXPECT_TRUE(diag->lampadaSlittamentoSX);
    EXPECT_FALSE(diag->lampadaSlittamentoDX);
    EXPECT_FALSE(diag->raggiuntoslittamento);
}

struct Versione {
    const char* motori;
    const char* impianto;
    bool frenoElettrico;
};

class VersioniScheda : public DiagnosiBanco, public ::testing::WithParamInterface<Versione> {};

TEST_P(VersioniScheda, FrenoElettricoDallaSchedaMotori)
{
    programma.TIPOIMPIANTO = QString::fromLatin1(GetParam().impianto);
    programma.INDIRIZZOMOTORI = QStringLiteral("3");
    line.addBoard(3).config().versione = QString::fromLatin1(GetParam().motori);
    crea();
    diag->attiva();
    EXPECT_EQ(scheda->flagGestioneFrenoElettrico, GetParam().frenoElettrico);
    EXPECT_EQ(diag->statusLabel, "Scheda controllo motori: " + QString::fromLatin1(GetParam().motori).section('#', 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Versioni, VersioniScheda,
                         ::testing::Values(Versione{"QM rev5.3#2024", "AUTOCARRO", true},
                                           Versione{"QM rev3", "AUTOCARRO", true},
                                           Versione{"QM rev5.3", "AUTO", false},
                                           Versione{"QM rev2.9", "AUTOCARRO", false}));

// The bench board's version sets the converter resolution by the one rule of every form
// and run that reads it (the table of cases they share), and activation stores it whenever
// the version decided it.
TEST_F(DiagnosiBanco, RisoluzioneDallaVersioneDellaSchedaBanco)
{
    for (const CasoNumeroBit& c : kCasiNumeroBit) {
        SCOPED_TRACE(std::string(c.versione) + " " + c.modello);
        board1.config().versione = QString::fromLatin1(c.versione);
        servizi.CONFIGURAZIONE.TIPOPFR = QString::fromLatin1(c.modello);
        programma.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
        scheda->NUMEROBIT = c.prima;
        servizi.scritture.clear();
        crea();
        diag->attiva();
        EXPECT_EQ(scheda->NUMEROBIT, c.atteso);
        EXPECT_EQ(servizi.scritture.filter(QStringLiteral("NUMEROBIT")),
                  c.scritta ? QStringList{QString::fromLatin1(c.scritta)} : QStringList{});
    }
}

TEST_F(DiagnosiBanco, SenzaSchedaNePedalometroIlMenuRestaSpento)
{
    attivaSenzaSchede();
    EXPECT_EQ(diag->RISP, 0);
    EXPECT_FALSE(diag->menuAbilitato);
    EXPECT_FALSE(diag->LETTURACONTINUA);
}

} // namespace

namespace {

// The cell inputs read by R requests from `da` on, as the board received them.
QList<QByteArray> letture(const benchsim::ControllerBoardLine& line, qint64 da, char lettera)
{
    QList<QByteArray> out;
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.atMs >= da && r.letter == lettera)
            out << r.data;
    return out;
}

TEST_F(DiagnosiBanco, ZeroSullaPaginaPesoESulleAltreSenzaCommutare)
{
    autoSuiRulli();
    crea();
    diag->attiva();
    diag->paginaPeso();
    qint64 t0 = clk.nowMs();
    diag->tasto(1);
    EXPECT_FALSE(letture(line, t0, 'R').isEmpty());
    EXPECT_TRUE(letture(line, t0, 'C').isEmpty());
    EXPECT_TRUE(diag->LETTURACONTINUA);
    diag->paginaFreno();
    t0 = clk.nowMs();
    diag->tasto(1);
    const QList<QByteArray> freno = letture(line, t0, 'R');
    EXPECT_TRUE(letture(line, t0, 'C').isEmpty());
    // Left cell (input 1) first, then the right one (input 2).
    ASSERT_FALSE(freno.isEmpty());
    EXPECT_EQ(freno.first().at(0), 1);
    EXPECT_EQ(freno.last().at(0), 2);
}

// F1 on the brake page zeroes the left cell on the first board and the right one on the
// board that page reads it from: the second board on every truck bench, with one bench
// board or two.
TEST_F(DiagnosiBanco, ZeroDeiFreniSullaSchedaDelLato)
{
    struct Caso {
        const char* impianto;
        int tipoScheda;
        int schedaDestra;
    };
    for (const Caso& c : {Caso{"AUTO", 0, 1}, Caso{"AUTOCARRO", 0, 2}, Caso{"AUTOCARRO", 1, 2}}) {
        SCOPED_TRACE(std::string(c.impianto) + " " + std::to_string(c.tipoScheda));
        programma.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
        programma.TIPOSCHEDA = c.tipoScheda;
        crea();
        diag->attiva();
        diag->paginaFreno();
        const qint64 t0 = clk.nowMs();
        diag->tasto(1);
        QList<std::pair<int, int>> celle;   // (board, input) of each reading, once each
        for (const benchsim::ReceivedRequest& r : line.requests())
            if (r.atMs >= t0 && r.letter == 'R' && !r.data.isEmpty() && !celle.contains(std::pair{r.address, int(r.data.at(0))}))
                celle << std::pair{r.address, int(r.data.at(0))};
        EXPECT_EQ(celle, (QList<std::pair<int, int>>{{1, 1}, {c.schedaDestra, 2}}));
        diag.reset();
    }
}

// The stop button (F8 off the menu) stops the motors and turns the reading on again, also
// after F2 had paused it.
TEST_F(DiagnosiBanco, LoStopRiprendeLaLettura)
{
    autoSuiRulli();
    segnali();
    diag->tasto(2);
    ASSERT_FALSE(diag->LETTURACONTINUA);
    const qint64 t0 = clk.nowMs();
    diag->tasto(8);
    EXPECT_TRUE(fermataDopo(t0).has_value());
    EXPECT_TRUE(diag->LETTURACONTINUA);
    EXPECT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Segnali);
}

} // namespace

// A key that comes while a cycle reads the boards (the window's events are handled in
// the cycle's waits) acts once that cycle has ended: the page change to the slip page,
// which waits for the cycle in progress, and the exit, which closes the line the cycle
// is reading. A key that leaves the motor pages or stops them stops the motors at once.
TEST_F(DiagnosiBanco, UnTastoDuranteIlCicloAgisceAllaSuaFine)
{
    struct Caso {
        int tasto;
        TDIAGNOSIRULLI::Pagina pagina;
        bool chiuso;
    };
    for (const Caso& c : {Caso{5, TDIAGNOSIRULLI::Pagina::Slittamento, false}, Caso{4, TDIAGNOSIRULLI::Pagina::Freno, false},
                          Caso{3, TDIAGNOSIRULLI::Pagina::Segnali, true}, Caso{8, TDIAGNOSIRULLI::Pagina::Segnali, false}}) {
        SCOPED_TRACE(c.tasto);
        autoSuiRulli();
        segnali();
        diag->tasto(6);
        cicli(1000);
        ASSERT_TRUE(diag->MOTORI_ON());
        int premuti = 0;
        bool motoriAllaPressione = true;
        diag->suCiclo = [&] {
            if (premuti++ == 0) {
                diag->tasto(c.tasto);
                motoriAllaPressione = diag->MOTORI_ON();
            }
        };
        cicli(1000);
        EXPECT_GT(premuti, 1 - static_cast<int>(c.chiuso));
        EXPECT_EQ(diag->pagina(), c.pagina);
        EXPECT_EQ(diag->chiuso(), c.chiuso);
        // The slip page keeps the motors running; leaving the motor pages, exiting and
        // stopping stop them, at the press.
        EXPECT_EQ(diag->MOTORI_ON(), c.tasto == 5);
        if (c.tasto != 5) {
            EXPECT_FALSE(motoriAllaPressione);
        }
        diag.reset();
        veicolo.reset();
    }
}

namespace {

// The menu is shown in the weight mode: F5 there is "next" of the weight page, the brake
// page with its inputs switched; before activation has enabled the menu it does nothing.
TEST_F(DiagnosiBanco, F5SulMenuApreLaPaginaFreno)
{
    autoSuiRulli();
    crea();
    diag->tasto(5);
    EXPECT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Menu);
    diag->attiva();
    ASSERT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Menu);
    const qint64 t0 = clk.nowMs();
    diag->tasto(5);
    EXPECT_EQ(diag->pagina(), TDIAGNOSIRULLI::Pagina::Freno);
    EXPECT_EQ(diag->modalita, "F");
    bool commutata = false;
    for (const benchsim::ReceivedRequest& r : line.requests())
        commutata = commutata || (r.atMs >= t0 && r.letter == 'C' && r.address == 1 && r.data == "B");
    EXPECT_TRUE(commutata);
}

// A start the motor board carried out but answered with an error: the motor counts as
// running, and the safety stop acts on it when a presence input drops.
TEST_F(DiagnosiBanco, UnAvvioNonConfermatoRestaSottoLaFermataDiSicurezza)
{
    autoSuiRulli();
    segnali();
    benchsim::BoardFault rifiuto = benchsim::BoardFault::outcome(1);
    rifiuto.times = 1;
    board1.setFault('O', rifiuto);
    EXPECT_FALSE(diag->avviaMotore(TDIAGNOSIRULLI::Motore::SxAvanti));
    ASSERT_EQ(motori(board1), 1);
    EXPECT_TRUE(diag->MOTORI_ON());
    const qint64 calo = clk.nowMs() + 500;
    veicolo->caloPresenza(1, calo, calo + 200);
    cicli(2000);
    const std::optional<qint64> f = fermataDopo(calo);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - calo, 30 + 20);
    EXPECT_EQ(motori(board1), 0);
    EXPECT_FALSE(diag->MOTORI_ON());
}

} // namespace
