// The controls of a truck roller bench: the arithmetic, and whole runs against the
// simulated bench.

#include "controllifixture.h"

#include "casinumerobit.h"

#include "service/controllicalcoli.h"

#include "benchsim/pressuresensor.h"
#include "instruments/connectpressuresensor.h"

#include <QFile>

namespace {

TEST(ClasseSlittamento, DalCoefficienteMinore)
{
    struct Caso {
        double c;
        int classe;
    };
    for (const Caso& k : {Caso{0.60, 30}, Caso{0.61, 30}, Caso{0.62, 29}, Caso{0.65, 28}, Caso{0.66, 27},
                          Caso{0.68, 26}, Caso{0.69, 25}, Caso{0.70, 24}, Caso{0.95, 24}, Caso{0.55, 30}}) {
        SCOPED_TRACE(k.c);
        EXPECT_EQ(classeSlittamento(k.c), k.classe);
    }
    EXPECT_EQ(rigaCoeffAderenza(0.65, 0.71), "SX;0.650;DX;0.710;");
    // A coefficient just below 0.6 is shown as 0.60 and classed as shown.
    EXPECT_EQ(testoCoefficiente(0.5996), "0.60");
    EXPECT_EQ(classeSlittamento(testoCoefficiente(0.5996).toDouble()), 30);
}

TEST(ForzaLisciata, BlocchiDiTreEMassimo)
{
    TFORZALISCIATA f;
    for (double v : {480.0, 480.0, 480.0})
        f.aggiungi(v);
    EXPECT_EQ(f.valore(), 480);
    f.alzaMassimo();
    // The next block averages with the previous one: (560 + 480) / 2 = 520.
    for (double v : {560.0, 560.0, 560.0})
        f.aggiungi(v);
    EXPECT_EQ(f.valore(), 520);
    f.alzaMassimo();
    for (double v : {420.0, 420.0, 420.0})
        f.aggiungi(v);
    EXPECT_EQ(f.valore(), 490);
    f.alzaMassimo();
    // The text keeps 490 while the verdict follows the highest, 520 > 500.
    EXPECT_EQ(f.massimo(), 520);
    EXPECT_FALSE(f.massimo() <= 500);
    TFORZALISCIATA g;
    for (double v : {500.0, 500.0, 500.0})
        g.aggiungi(v);
    g.alzaMassimo();
    EXPECT_TRUE(g.massimo() <= 500);
}

TEST(TestMotore, TolleranzaSulRiferimento)
{
    EXPECT_TRUE(velocitaEntroTolleranza(120.0, 119.4, tolleranzaVerifica(0)));
    EXPECT_FALSE(velocitaEntroTolleranza(120.0, 119.3, tolleranzaVerifica(0)));
    EXPECT_TRUE(velocitaEntroTolleranza(120.0, 125.0, 0.5));
    EXPECT_TRUE(velocitaEntroTolleranza(0, 10.0, 0.5));
    EXPECT_DOUBLE_EQ(tolleranzaVerifica(1), 1.0);
    EXPECT_DOUBLE_EQ(tolleranzaVerifica(-1), 1.0);
}

TEST(SlittamentoR2, RullinoSottoUnKmh)
{
    // 1.0 km/h roller, 0.9 follower: 1.0 × 0.24 is not below 0.1, but the follower is
    // below 1 km/h.
    EXPECT_FALSE(slittamentoLato(1.0, 0.9, 0.24));
    EXPECT_TRUE(slittamentoLato(5.0, 3.7, 0.24));
}

TEST_F(ControlliBanco, AderenzaCompletaSalvaClasseECoefficienti)
{
    asse(2000, 15000, 0.65);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 2000}});
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 2000}});
    crea(TCONTROLLI::Aderenza);
    std::optional<std::tuple<int, double, double>> salvato;
    controlli->salvaAderenza = [&](int c, double sx, double dx) { salvato = {c, sx, dx}; return true; };
    controlli->F3();
    const TCONTROLLI::Esito& e = controlli->esito;
    ASSERT_TRUE(e.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_TRUE(vista.messaggi.contains("RAGGIUNTO SLITTAMENTO SX") || vista.messaggi.contains("RAGGIUNTO SLITTAMENTO DX"));
    ASSERT_TRUE(salvato.has_value());
    // The wheel slips before the force reaches its adhesion limit, and the smoothing lags.
    EXPECT_GT(e.coeffSX, 0.55);
    EXPECT_LE(e.coeffSX, 0.66);
    EXPECT_EQ(std::get<0>(*salvato), classeSlittamento(std::min(e.coeffSX, e.coeffDX)));
    EXPECT_TRUE(log("COEFFADERENZA.log").trimmed().endsWith(rigaCoeffAderenza(e.coeffSX, e.coeffDX)));
    const QString tracce = log("error.log");
    EXPECT_TRUE(tracce.contains("RAGGIUNTO SLITTAMENTO SINISTRO") || tracce.contains("RAGGIUNTO SLITTAMENTO DESTRO"));
    EXPECT_TRUE(tracce.contains("Slittamento: 0.5\r\n"));
    EXPECT_EQ(motori(), 0);
    EXPECT_FALSE(controlli->INIZIOPROVA);
}

// Coefficients the configuration row refuses: the run still completes and closes, and no
// line in COEFFADERENZA.log tells of a store that did not happen.
TEST_F(ControlliBanco, AderenzaRifiutataDallaRigaNonScriveIlLog)
{
    asse(2000, 15000, 0.65);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 2000}});
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 2000}});
    crea(TCONTROLLI::Aderenza);
    bool chiesto = false;
    controlli->salvaAderenza = [&](int, double, double) { chiesto = true; return false; };
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_TRUE(chiesto);
    EXPECT_TRUE(log("COEFFADERENZA.log").trimmed().isEmpty()) << log("COEFFADERENZA.log").toStdString();
    EXPECT_EQ(motori(), 0);
    EXPECT_FALSE(controlli->INIZIOPROVA);
}

// Two adhesion runs in one form: a heavy axle, then a light one whose first brake-force read
// of the measuring phase gets no reply (the client gives it up after its rounds). The forces
// the client still holds are the heavy axle's, read at its slip: they are no reading of the
// light axle, and its coefficients, class and log line come from its own forces alone.
TEST_F(ControlliBanco, AderenzaUnaLetturaForzaPersaNonPrendeLeForzeDiPrima)
{
    benchsim::VeicoloConfig c;
    c.assi = {{4000, 4000}, {1200, 1200}};
    c.aderenza = 0.65;
    c.arrivoMs = -1;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 15000);
    for (int lato : {1, 2})
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {5000, 0}, {15000, 3000}});
    crea(TCONTROLLI::Aderenza);
    std::optional<std::tuple<int, double, double>> salvato;
    controlli->salvaAderenza = [&](int k, double sx, double dx) { salvato = {k, sx, dx}; return true; };
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    // The heavy axle slipped at well above 20000 N a side, the forces the client keeps.
    ASSERT_GT(controlli->esito.massimoSX, 20000);
    ASSERT_GT(scheda->frenoSX, 20000);
    ASSERT_GT(scheda->frenoDX, 20000);

    veicolo->lascia();
    veicolo->arrivaAlle(clk.nowMs() + 15000);
    veicolo->nessunaFrenata();
    for (int lato : {1, 2})
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {12000, 0}, {22000, 2000}});
    vista.messaggi.clear();
    salvato.reset();
    QFile::remove(cartella + "/COEFFADERENZA.log");
    // The first measuring pass's force request to the left board goes unanswered: every
    // send of its rounds (no other cell request goes to the board after the left motor's
    // start).
    const int invii = 3 * scheda->MAXTENTATIVI;
    qint64 guasto = -1;
    std::function<void()> guarda = [&] {
        if (!vista.messaggi.contains("ATTENZIONE PARTENZA MOTORE DESTRO")) {
            clk.scheduleIn(1, guarda);
            return;
        }
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = invii;
        board1.setFault('R', f);
        guasto = clk.nowMs();
    };
    clk.scheduleIn(1, guarda);
    controlli->F3();
    ASSERT_GE(guasto, 0);
    int senzaRisposta = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        senzaRisposta += r.atMs >= guasto && r.letter == 'R' && r.address == 1 ? 1 : 0;
    ASSERT_GT(senzaRisposta, invii);
    const TCONTROLLI::Esito& e = controlli->esito;
    ASSERT_TRUE(e.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_EQ(e.lettureperse, 0);
    // The light axle slips before its forces reach its adhesion limit (0.65 of 11772 N).
    EXPECT_LE(e.massimoSX, 7652);
    EXPECT_LE(e.massimoDX, 7652);
    EXPECT_LE(e.coeffSX, 0.66);
    EXPECT_LE(e.coeffDX, 0.66);
    EXPECT_EQ(vista.valori.value("LBCOEFFICIENTESX").toDouble(), e.coeffSX);
    ASSERT_TRUE(salvato.has_value());
    EXPECT_EQ(std::get<0>(*salvato), classeSlittamento(std::min(e.coeffSX, e.coeffDX)));
    EXPECT_GE(std::get<0>(*salvato), 28);
    EXPECT_TRUE(log("COEFFADERENZA.log").trimmed().endsWith(rigaCoeffAderenza(e.coeffSX, e.coeffDX)));
    EXPECT_EQ(motori(), 0);
}

TEST_F(ControlliBanco, RuotaBloccataFermaIMotori)
{
    asse(2000, 15000);
    crea(TCONTROLLI::Aderenza);
    // The left wheel stands still from the first motor start on.
    bool bloccata = false;
    std::function<void()> guarda = [&] {
        if (!bloccata && (board1.uscite() & 0x01)) {
            veicolo->bloccaRullino(1, clk.nowMs());
            bloccata = true;
            return;
        }
        clk.scheduleIn(10, guarda);
    };
    clk.scheduleIn(10, guarda);
    controlli->F3();
    EXPECT_TRUE(vista.messaggi.contains("ATTENZIONE RUOTA SX BLOCCATA")) << vista.messaggi.join(" | ").toStdString();
    EXPECT_FALSE(controlli->esito.completata);
    const std::optional<qint64> avvio = motoriAccesi();
    ASSERT_TRUE(avvio.has_value());
    const std::optional<qint64> f = fermataDopo(*avvio);
    ASSERT_TRUE(f.has_value());
    EXPECT_FALSE(avvioDopo(*f + 1));
    EXPECT_EQ(motori(), 0);
    EXPECT_TRUE(log("error.log").contains("Controllo velocità motori V_SX:0.0"));
}

} // namespace

namespace {

// The friction control with its motors running: each way out puts the motors off on the
// wire within a bound, also while a board request waits for its reply.
struct UscitaControllo {
    const char* nome;
    std::function<void(TCONTROLLI&, benchsim::ControllerBoard&, benchsim::ControllerBoard&, platform::ManualClock&)> azione;
    qint64 limiteMs;
};

class SicurezzaControlli : public ControlliBanco, public ::testing::WithParamInterface<std::tuple<int, bool>> {
public:
    static const std::vector<UscitaControllo>& vie()
    {
        static const std::vector<UscitaControllo> v = {
            {"F2", [](TCONTROLLI& c, auto&, auto&, auto&) { c.F2(); }, 20},
            {"F3 durante la prova", [](TCONTROLLI& c, auto&, auto&, auto&) { c.F3(); }, 20},
            {"F4", [](TCONTROLLI& c, auto&, auto&, auto&) { c.F4(); }, 20},
            {"Esc", [](TCONTROLLI& c, auto&, auto&, auto&) { c.ESC(); }, 20},
            {"chiusura del form", [](TCONTROLLI& c, auto&, auto&, auto&) { c.chiudi(); }, 20},
            // The friction control counts its lost input reads and stops at the third, or at
            // the end of its window with no force read: at most three input reads that the
            // client gives up (three sends and a last wait, 500 ms each) and a brake-force
            // read given up after its three such rounds, the reply pending at that moment,
            // and the passes.
            {"schede silenziose",
             [](auto&, benchsim::ControllerBoard& b1, benchsim::ControllerBoard& b2, platform::ManualClock& k) {
                 for (benchsim::ControllerBoard* b : {&b1, &b2})
                     for (char lettera : {'\0', 'I', 'R'})
                         b->setFault(lettera, benchsim::BoardFault::silentFrom(k.nowMs()));
             },
             3 * 4 * 500 + 3 * 4 * 500 + 300 + 3 * (30 + 40) + 20},
        };
        return v;
    }
};

TEST_P(SicurezzaControlli, FermataSulFiloEntroIlLimite)
{
    const UscitaControllo& via = vie().at(static_cast<std::size_t>(std::get<0>(GetParam())));
    const bool inAttesa = std::get<1>(GetParam());
    SCOPED_TRACE(via.nome);
    // Empty rollers, then the presence simulator.
    asse(0.001, 9000);
    crea(TCONTROLLI::Attrito);
    qint64 t0 = -1;
    std::function<void()> momento = [&] {
        // Both motors run and the parasitic forces are being measured.
        if ((board1.uscite() & 0x05) != 0x05 || (inAttesa && !controlli->arresto().richiestaInCorso())) {
            clk.scheduleIn(1, momento);
            return;
        }
        if (inAttesa && t0 < 0 && board1.uscite() != 0 && !vista.messaggi.contains("MISURAZIONE FORZE PARASSITE")) {
            clk.scheduleIn(1, momento);
            return;
        }
        t0 = clk.nowMs();
        via.azione(*controlli, board1, board2, clk);
    };
    if (inAttesa) {
        for (benchsim::ControllerBoard* b : {&board1, &board2}) {
            b->setFault('I', benchsim::BoardFault::delay(300));
            b->setFault('R', benchsim::BoardFault::delay(300));
        }
    }
    clk.scheduleIn(10, momento);
    controlli->F3();
    ASSERT_GE(t0, 0);
    EXPECT_FALSE(controlli->INIZIOPROVA);
    EXPECT_FALSE(controlli->esito.completata);
    const std::optional<qint64> f = fermataDopo(t0);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - t0, via.limiteMs);
    EXPECT_FALSE(avvioDopo(*f));
    if (std::string(via.nome) != "schede silenziose") {
        EXPECT_EQ(motori(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Vie, SicurezzaControlli, ::testing::Combine(::testing::Range(0, 6), ::testing::Bool()),
                         [](const auto& info) {
                             return "via" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_inAttesa" : "_libera");
                         });

// On a truck bench whose motor board has the electric brake, the friction control's left
// start releases the brake a second before the motor bit. A way out 0.1, 0.5 or 0.9 s into
// that second ends the run with no motor bit on the wire and the stop at once.
class RilascioControlli : public ControlliBanco, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(RilascioControlli, NessunBitMotoreSulFilo)
{
    // The keys and the form closing (no read is made inside the start).
    const UscitaControllo& via = SicurezzaControlli::vie().at(static_cast<std::size_t>(std::get<0>(GetParam())));
    const qint64 ms = std::get<1>(GetParam());
    SCOPED_TRACE(via.nome);
    board1.config().versione = QStringLiteral("QM rev3.1");
    frenoElettrico();
    asse(0.001, 9000);
    crea(TCONTROLLI::Attrito);
    FermataNelRilascio fermata(line, board1, ms, [&] { via.azione(*controlli, board1, board2, clk); });
    controlli->F3();
    EXPECT_FALSE(controlli->INIZIOPROVA);
    EXPECT_FALSE(controlli->esito.completata);
    verificaFermataNelRilascio(line, board1, fermata, ms, via.limiteMs);
    EXPECT_EQ(board1.uscite(), 0);
}

INSTANTIATE_TEST_SUITE_P(Vie, RilascioControlli,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Values(100, 500, 900)),
                         [](const auto& info) {
                             return "via" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// A truck weight that never settles keeps the adhesion control weighing, with no motor
// running, past the 10 s in which a settled weight must be accepted, until the operator
// stops it.
TEST_F(ControlliBanco, AderenzaConPesoMaiStabileAttendeLoStop)
{
    using namespace benchsim::quantity;
    // Scenario time: the truck drives on 8 s from now.
    const qint64 arrivo = line.scenario().elapsedMs() + 8000;
    for (const QString& q : {presenzaSX, presenzaDX})
        line.scenario().set(q, benchsim::Curve{{arrivo - 1, 0}, {arrivo, 1}});
    // A side's load keeps climbing, by 100 kg a second from 500 kg.
    const auto oscilla = [arrivo](qint64 ms) { return ms < arrivo ? 0.0 : std::min(2000.0, 500.0 + 0.1 * double(ms - arrivo)); };
    for (const QString& q : {pesoSX, pesoDX})
        line.scenario().set(q, benchsim::Curve::function(oscilla));
    crea(TCONTROLLI::Aderenza);
    QStringList allaFermata;
    bool inCorso = false;
    clk.scheduleIn(8000 + 40000, [&] {
        allaFermata = vista.messaggi;
        inCorso = controlli->INIZIOPROVA;
        controlli->F2();
    });
    controlli->F3();
    EXPECT_TRUE(inCorso);
    EXPECT_EQ(allaFermata.value(allaFermata.size() - 1), "PESATURA VEICOLO") << allaFermata.join(" | ").toStdString();
    EXPECT_FALSE(allaFermata.contains("PESATURA NON CORRETTA"));
    EXPECT_FALSE(avvioDopo(0));
    EXPECT_TRUE(vista.messaggi.contains("PROVA TERMINATA"));
    EXPECT_FALSE(controlli->esito.completata);
}

// A settled weight on a bench that is not a truck bench is never accepted: after the
// weighing time the run ends without starting a motor and stores nothing.
TEST_F(ControlliBanco, AderenzaSuBancoNonAutocarroPesaturaNonCorretta)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    const qint64 da = clk.nowMs();
    asse(2000, 15000, 0.65);
    crea(TCONTROLLI::Aderenza);
    bool salvato = false;
    controlli->salvaAderenza = [&](int, double, double) { salvato = true; return true; };
    controlli->F3();
    const int pesatura = vista.messaggi.lastIndexOf("PESATURA VEICOLO");
    ASSERT_GE(pesatura, 0) << vista.messaggi.join(" | ").toStdString();
    EXPECT_EQ(vista.messaggi.indexOf("PESATURA NON CORRETTA", pesatura), pesatura + 1)
        << vista.messaggi.join(" | ").toStdString();
    EXPECT_FALSE(avvioDopo(da));
    EXPECT_FALSE(salvato);
    EXPECT_FALSE(controlli->esito.completata);
    EXPECT_FALSE(controlli->INIZIOPROVA);
    EXPECT_TRUE(log("COEFFADERENZA.log").isEmpty());
}

TEST_F(ControlliBanco, AttritoCompletoConRulliVuoti)
{
    asse(0.001, 9000);
    crea(TCONTROLLI::Attrito);
    controlli->F3();
    const TCONTROLLI::Esito& e = controlli->esito;
    ASSERT_TRUE(e.completata) << vista.messaggi.join(" | ").toStdString();
    // The rolling resistance of the simulated wheels: 12 kg, about 118 N.
    EXPECT_GT(e.massimoSX, 50);
    EXPECT_TRUE(e.superatoSX);
    EXPECT_TRUE(e.superatoDX);
    EXPECT_EQ(vista.aspetti.value("FORZASXATTRITO"), TVISTACONTROLLI::Aspetto::Superato);
    EXPECT_EQ(motori(), 0);
}

// The drive-on wait reads the left board, 200 ms later the right one, shows both on the
// lamps and asks both boards for the vehicle: the pass whose presence request finds it ends
// the wait, although the vehicle drove on after that pass's left read (its lamp still red).
TEST_F(ControlliBanco, SalitaFinisceConLaRichiestaDiPresenza)
{
    struct Vista : VistaRegistrata {
        std::function<void(const QString&)> dopo;
        void messaggio(const QString& t) override
        {
            VistaRegistrata::messaggio(t);
            if (dopo)
                dopo(t);
        }
    } v;
    asse(0.001, 24 * 3600 * 1000);
    controlli = std::make_unique<TCONTROLLI>(programma, servizi, *scheda, v);
    controlli->TIPOTEST = TCONTROLLI::Attrito;
    controlli->attiva();
    // The first left read a second into the wait: the vehicle drives on 100 ms after it.
    qsizetype visti = 0;
    std::optional<qint64> arrivo;
    std::function<void()> guarda = [&] {
        const QList<benchsim::ReceivedRequest>& r = line.requests();
        for (; visti < r.size(); ++visti)
            if (r.at(visti).letter == 'I' && r.at(visti).address == 1) {
                arrivo = r.at(visti).atMs + 100;
                veicolo->arrivaAlle(*arrivo);
                return;
            }
        clk.scheduleIn(1, guarda);
    };
    std::optional<bool> lampadaSX, lampadaDX;
    v.dopo = [&](const QString& t) {
        if (t == QLatin1String("ATTIVARE SIMULATORE PRESENZE"))
            clk.scheduleIn(1000, [&] {
                visti = line.requests().size();
                guarda();
            });
        if (t == QLatin1String("ATTENZIONE PARTENZA MOTORE SINISTRO") && !lampadaSX) {
            lampadaSX = v.lampade.value(QStringLiteral("PSX"));
            lampadaDX = v.lampade.value(QStringLiteral("PDX"));
            controlli->F2();
        }
    };
    controlli->F3();
    ASSERT_TRUE(arrivo.has_value());
    ASSERT_TRUE(lampadaSX.has_value()) << v.messaggi.join(" | ").toStdString();
    EXPECT_FALSE(*lampadaSX);
    EXPECT_TRUE(*lampadaDX);
    EXPECT_FALSE(avvioDopo(0));
}

TEST_F(ControlliBanco, StopPrimaDelleParenzeNonAvviaMotori)
{
    asse(0.001, 60000);
    crea(TCONTROLLI::Attrito);
    clk.scheduleIn(8000, [this] { controlli->F2(); });
    controlli->F3();
    EXPECT_FALSE(avvioDopo(0));
    EXPECT_FALSE(controlli->INIZIOPROVA);
    // F3 on the idle form starts a new run at once.
    clk.scheduleIn(100, [this] { controlli->F4(); });
    controlli->F3();
    EXPECT_TRUE(controlli->chiusuraRichiesta());
}

// The two brake lines' sensors on their own line, the one the configuration names: "92"
// the first line at 310, "91" the second at 640.
struct SensoriPressione {
    benchsim::PressureSensor sensori;
    benchsim::InProcessLine linea{QStringLiteral("COM7"), sensori};
    explicit SensoriPressione(TSERVIZIPROVA& servizi)
    {
        sensori.setValue("92", 310);
        sensori.setValue("91", 640);
        sensori.startReadings(100);
        servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
    }
};

TEST_F(ControlliBanco, R2DestroLeggeLaSecondaScheda)
{
    SensoriPressione sensori(servizi);
    asse(2000, 15000, 0.65);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {4000, 0}, {14000, 2000}});
    crea(TCONTROLLI::CoefficienteR2);
    controlli->config.latoDestro = true;
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_TRUE(vista.messaggi.contains("RAGGIUNTO SLITTAMENTO DX"));
    const std::optional<qint64> avvio = motoriAccesi();
    ASSERT_TRUE(avvio.has_value());
    // Only the right motor ran; its cell is input 2 of board 2 (channel 4).
    for (const benchsim::UsciteEvento& u : board1.storiaUscite())
        EXPECT_EQ(u.byte & 0x03, 0);
    int schedaUno = 0, schedaDue = 0;
    for (const benchsim::ReceivedRequest& r : line.requests()) {
        if (r.atMs < *avvio || r.letter != 'R')
            continue;
        (r.address == 2 ? schedaDue : schedaUno) += 1;
        if (r.address == 2) {
            EXPECT_EQ(r.data.at(0), 2);
        }
    }
    EXPECT_EQ(schedaUno, 0);
    EXPECT_GT(schedaDue, 0);
    EXPECT_GT(controlli->esito.massimoDX, 1000);
    EXPECT_FALSE(vista.memo.isEmpty());
    EXPECT_TRUE(log("VALORIFRENO.log").contains(";" + vista.valori.value("forzaR2") + ";"));
    // The right side shows the second line's pressure.
    EXPECT_EQ(vista.valori.value("pressioneR2"), "640");
    // The slip traced as the adhesion control traces it, numbers with '.' in any locale.
    const QString tracce = log("error.log");
    EXPECT_TRUE(tracce.contains("RAGGIUNTO SLITTAMENTO DESTRO"));
    EXPECT_TRUE(tracce.contains("Vel Rullino DX: "));
    EXPECT_TRUE(tracce.contains("Vel Rullo DX: "));
    EXPECT_TRUE(tracce.contains("Slittamento: 0.24\r\n"));
    // One sensor connection for the form, closed when the form closes.
    ASSERT_NE(controlli->sensorePressione(), nullptr);
    EXPECT_TRUE(controlli->sensorePressione()->IsConnected());
    controlli->chiudi();
    EXPECT_EQ(controlli->sensorePressione(), nullptr);
    EXPECT_EQ(motori(), 0);
}

// A pressure sensor that was not on its line at one run is found at the next: the control
// tries its line again at every run until it opens.
TEST_F(ControlliBanco, R2RiprovaIlSensoreDiPressioneAllaProvaSuccessiva)
{
    servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
    benchsim::VeicoloConfig c;
    c.assi = {{2000, 2000}, {2000, 2000}};
    c.aderenza = 0.65;
    c.arrivoMs = -1;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 15000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 0}, {4000, 0}, {14000, 2000}});
    crea(TCONTROLLI::CoefficienteR2);
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_EQ(vista.valori.value("pressioneR2"), "0");
    ASSERT_NE(controlli->sensorePressione(), nullptr);
    EXPECT_FALSE(controlli->sensorePressione()->IsConnected());

    // The sensor is plugged in; the first axle leaves and the second drives on.
    benchsim::PressureSensor sensori;
    benchsim::InProcessLine lineaSensori{QStringLiteral("COM7"), sensori};
    sensori.setValue("92", 310);
    sensori.startReadings(100);
    veicolo->lascia();
    veicolo->arrivaAlle(clk.nowMs() + 15000);
    vista.valori.clear();
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_TRUE(controlli->sensorePressione()->IsConnected());
    EXPECT_EQ(vista.valori.value("pressioneR2"), "310");
    controlli->chiudi();
    EXPECT_EQ(motori(), 0);
}

TEST_F(ControlliBanco, TestMotoreSoloDestroMemorizzaIlRiferimento)
{
    asse(4000, 8000, 0.8);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {6000, 0}, {12000, 1200}});
    crea(TCONTROLLI::MotoreRiduttore);
    controlli->config.motoreSX = false;
    controlli->config.rpmOmologazioneDX = 0;
    std::optional<std::pair<std::optional<double>, std::optional<double>>> salvati;
    // The reference is stored once the outcome shows: "PROVA TERMINATA" and the looks.
    bool esitoMostrato = false;
    controlli->salvaRiferimenti = [&](std::optional<double> sx, std::optional<double> dx) {
        salvati = {sx, dx};
        esitoMostrato = vista.messaggi.contains("PROVA TERMINATA") && vista.aspetti.contains("RPMRULLODX");
    };
    controlli->F3();
    EXPECT_TRUE(esitoMostrato);
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_TRUE(controlli->esito.superatoDX);
    EXPECT_FALSE(controlli->esito.superatoSX);
    ASSERT_TRUE(salvati.has_value());
    EXPECT_FALSE(salvati->first.has_value());   // the side not tested keeps its stored reference
    ASSERT_TRUE(salvati->second.has_value());
    EXPECT_GT(*salvati->second, 100);
    EXPECT_EQ(vista.aspetti.value("RPMRULLOSX"), TVISTACONTROLLI::Aspetto::Fallito);
    EXPECT_EQ(motori(), 0);
}

} // namespace

namespace {

// A board that never switches its inputs holds the control, with no motor running, until
// the operator stops it; no motor starts.
TEST_F(ControlliBanco, CommutazioneCheNonRiesceTieneLaProvaFinoAlloStop)
{
    asse(0.001, 9000);
    // The second board never switches its inputs.
    board2.setFault('C', benchsim::BoardFault::outcome(1));
    crea(TCONTROLLI::Attrito);
    bool inCorso = false;
    int tentativi = 0;
    clk.scheduleIn(60000, [&] {
        inCorso = controlli->INIZIOPROVA;
        tentativi = log("error.log").count("Tentativo commutazione canale FRENO DESTRO");
        controlli->F2();
    });
    controlli->F3();
    EXPECT_TRUE(inCorso);
    EXPECT_GT(tentativi, controlli->tentativiCommutazioneMax);
    EXPECT_FALSE(controlli->INIZIOPROVA);
    EXPECT_FALSE(controlli->esito.completata);
    EXPECT_FALSE(avvioDopo(0));
    EXPECT_EQ(vista.messaggi.last(), "Premere START per iniziare");
    EXPECT_TRUE(vista.messaggi.contains("PROVA TERMINATA"));
    EXPECT_FALSE(log("error.log").contains("non riuscita"));
}

// With the motors running (the brake zeroing that begins the motor/reducer measurement) a
// board that never switches ends the run after its attempts, the motors stopped.
TEST_F(ControlliBanco, CommutazioneCheNonRiesceAMotoriAccesiFermaLaProva)
{
    asse(4000, 8000, 0.8);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {6000, 0}, {12000, 1200}});
    crea(TCONTROLLI::MotoreRiduttore);
    qint64 guasto = -1;
    std::function<void()> guarda = [&] {
        if ((board1.uscite() & 0x05) != 0x05) {
            clk.scheduleIn(20, guarda);
            return;
        }
        guasto = clk.nowMs();
        board2.setFault('C', benchsim::BoardFault::outcome(1));
    };
    clk.scheduleIn(20, guarda);
    controlli->F3();
    ASSERT_GE(guasto, 0);
    EXPECT_FALSE(controlli->INIZIOPROVA);
    EXPECT_FALSE(controlli->esito.completata);
    EXPECT_TRUE(fermataDopo(guasto).has_value());
    EXPECT_EQ(motori(), 0);
    const QString tracce = log("error.log");
    EXPECT_TRUE(tracce.contains("Commutazione canale FRENO DESTRO non riuscita"));
}

} // namespace

namespace {

// The trace lines of the brake zeroing, with and without the debug option: a second board
// that refuses its first switch.
TEST_F(ControlliBanco, TracceDellAzzeramentoFreni)
{
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        programma.FLAGDEBUG = debug;
        asse(0.001, 9000);
        benchsim::BoardFault rifiuto = benchsim::BoardFault::outcome(1);
        rifiuto.times = 1;
        board2.setFault('C', rifiuto);
        crea(TCONTROLLI::Attrito);
        QStringList righe;
        controlli->traccia.scrivi = [&](const QString& file, const QString& riga) { righe << file + "|" + riga; };
        controlli->F3();
        if (debug) {
            for (const char* r : {"error.log|Azzeramento celle freno in corso...", "error.log|Tentativo commutazione canale FRENO",
                                  "error.log|Commutazione canale FRENO eseguita", "error.log|Tentativo commutazione canale FRENO DESTRO",
                                  "error.log|Commutazione canale FRENO DESTRO ERRATA",
                                  "error.log|Commutazione canale FRENO DESTRO eseguita",
                                  "error.log|Azzeramento celle FRENO SINISTRO eseguito",
                                  "error.log|Azzeramento celle FRENO DESTRO eseguito",
                                  "error.log|Azzeramento celle FRENO ESEGUITO CON SUCCESSO"})
                EXPECT_TRUE(righe.contains(QString::fromLatin1(r))) << r;
            // The refused switch is retried: the error comes once, before the success.
            EXPECT_EQ(righe.count("error.log|Commutazione canale FRENO DESTRO ERRATA"), 1);
        } else {
            EXPECT_TRUE(righe.isEmpty()) << righe.join("\n").toStdString();
        }
        controlli.reset();
        veicolo.reset();
    }
}

// The brake zeroing's outcome is "OK" from the first attempt that zeroed both cells on: the
// cells' zeros 200 counts or more apart ask for another attempt, and when that one loses
// the right cell's reply (its zero stays the one taken) while the left cell's new zero
// comes within 200 counts of it, the zeroing is done and traced as a success, with no third
// attempt.
TEST_F(ControlliBanco, AzzeramentoFreniRiuscitoResta)
{
    programma.FLAGDEBUG = true;
    asse(0.001, 9000);
    board2.config().gruppoB[2].zero = 300;
    crea(TCONTROLLI::Attrito);
    QStringList righe;
    bool primo = true;
    controlli->traccia.scrivi = [&](const QString& file, const QString& riga) {
        righe << file + "|" + riga;
        if (riga == QLatin1String("Azzeramento celle FRENO DESTRO eseguito") && primo) {
            primo = false;
            board1.config().gruppoB[1].zero = 250;
            board2.setFault('R', benchsim::BoardFault::silence());
        } else if (riga == QLatin1String("Azzeramento cella FRENO DESTRO ERRATO")) {
            board2.clearFaults();
        }
    };
    controlli->F3();
    EXPECT_EQ(righe.count("error.log|Azzeramento celle FRENO SINISTRO eseguito"), 2) << righe.join("\n").toStdString();
    EXPECT_EQ(righe.count("error.log|Azzeramento cella FRENO DESTRO ERRATO"), 1);
    EXPECT_TRUE(righe.contains("error.log|Azzeramento celle FRENO ESEGUITO CON SUCCESSO"));
    EXPECT_EQ(scheda->zeri[4] - scheda->zeri[3], 50);
}

} // namespace

namespace {

// The roll-off of the adhesion, motor/reducer and R2 controls: with a wheel on the rollers
// "USCIRE DAI RULLI" until it leaves, and the next step's own message after it; with none
// the control's own message at once.
struct Discesa {
    int modo;
    bool ruota;
    const char* primo;
    const char* secondo;
};

class DiscesaControlli : public ControlliBanco, public ::testing::WithParamInterface<Discesa> {};

TEST_P(DiscesaControlli, MessaggiDellaDiscesaDaiRulli)
{
    const Discesa& d = GetParam();
    if (d.ruota) {
        asse(2000, 0);
        clk.scheduleIn(3000, [this] { veicolo->lascia(); });
    }
    crea(d.modo);
    // Nothing drives on afterwards: the drive-on wait is stopped.
    clk.scheduleIn(30000, [this] { controlli->F2(); });
    controlli->F3();
    const qsizetype i = vista.messaggi.indexOf("CONNESSIONE IN CORSO...");
    ASSERT_GE(i, 0);
    EXPECT_EQ(vista.messaggi.mid(i + 1, 2), (QStringList{d.primo, d.secondo})) << vista.messaggi.join(" | ").toStdString();
    EXPECT_FALSE(avvioDopo(0));
}

INSTANTIATE_TEST_SUITE_P(
    Modi, DiscesaControlli,
    ::testing::Values(Discesa{TCONTROLLI::Aderenza, true, "USCIRE DAI RULLI", "AZZERAMENTO SENSORI NON SALIRE SUI RULLI"},
                      Discesa{TCONTROLLI::Aderenza, false, "SALIRE SUI RULLI", "AZZERAMENTO SENSORI NON SALIRE SUI RULLI"},
                      Discesa{TCONTROLLI::MotoreRiduttore, true, "USCIRE DAI RULLI", "SALIRE SUI RULLI"},
                      Discesa{TCONTROLLI::MotoreRiduttore, false, "AZZERAMENTO SENSORI", "SALIRE SUI RULLI"},
                      Discesa{TCONTROLLI::CoefficienteR2, true, "USCIRE DAI RULLI", "AZZERAMENTO SENSORI NON SALIRE SUI RULLI"},
                      Discesa{TCONTROLLI::CoefficienteR2, false, "SALIRE SUI RULLI E ATTENDERE",
                              "AZZERAMENTO SENSORI NON SALIRE SUI RULLI"}),
    [](const auto& info) {
        return "modo" + std::to_string(info.param.modo) + (info.param.ruota ? "_conRuota" : "_senzaRuota");
    });

// A stop while a wheel is still on the rollers ends the adhesion control before its
// zeroing: the zero of the cells keeps the empty bench's value.
TEST_F(ControlliBanco, StopDuranteLaDiscesaNonAzzeraLeCelle)
{
    asse(2000, 0);
    crea(TCONTROLLI::Aderenza);
    const int zeroPeso = scheda->zeri[1], zeroFreno = scheda->zeri[3];
    qint64 stop = -1;
    clk.scheduleIn(3000, [&] {
        stop = clk.nowMs();
        controlli->F2();
    });
    controlli->F3();
    ASSERT_GE(stop, 0);
    EXPECT_FALSE(vista.messaggi.contains("AZZERAMENTO SENSORI NON SALIRE SUI RULLI")) << vista.messaggi.join(" | ").toStdString();
    EXPECT_EQ(vista.messaggi.value(vista.messaggi.size() - 2), "PROVA TERMINATA");
    for (const benchsim::ReceivedRequest& r : line.requests())
        EXPECT_FALSE(r.atMs >= stop && (r.letter == 'C' || r.letter == 'R')) << r.letter << " at " << r.atMs;
    EXPECT_EQ(scheda->zeri[1], zeroPeso);
    EXPECT_EQ(scheda->zeri[3], zeroFreno);
}

// The R2 control's speed reads that fail before its motor runs are not counted: the run
// goes on to its slip.
TEST_F(ControlliBanco, R2LettureFallitePrimaDelMotoreNonContano)
{
    asse(2000, 15000, 0.65);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, benchsim::Curve{{0, 0}, {4000, 0}, {14000, 2000}});
    crea(TCONTROLLI::CoefficienteR2);
    controlli->config.latoDestro = true;
    qint64 guasto = -1;
    std::function<void()> guarda = [&] {
        if (!vista.messaggi.contains("ATTENZIONE PARTENZA MOTORE DESTRO")) {
            clk.scheduleIn(1, guarda);
            return;
        }
        benchsim::BoardFault f = benchsim::BoardFault::damagedChecksum();
        f.times = 2;
        board2.setFault('I', f);
        guasto = clk.nowMs();
    };
    clk.scheduleIn(1, guarda);
    controlli->F3();
    ASSERT_GE(guasto, 0);
    const std::optional<qint64> avvio = motoriAccesi();
    ASSERT_TRUE(avvio.has_value());
    int lettureSenzaMotore = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        lettureSenzaMotore += r.atMs > guasto && r.atMs < *avvio && r.letter == 'I' && r.address == 2 ? 1 : 0;
    EXPECT_GE(lettureSenzaMotore, 2);
    EXPECT_FALSE(vista.messaggi.contains("ATTENZIONE CONNESSIONE INTERROTTA")) << vista.messaggi.join(" | ").toStdString();
    EXPECT_FALSE(log("error.log").contains("Verifica stato rullo non riuscito"));
    EXPECT_TRUE(controlli->esito.completata);
    EXPECT_TRUE(vista.messaggi.contains("RAGGIUNTO SLITTAMENTO DX"));
    EXPECT_EQ(motori(), 0);
}

// Two motor/reducer runs in one form, the second with the right motor alone: the left
// side, not read in it, shows no speed of the first run.
TEST_F(ControlliBanco, TestMotoreUnLatoNonLettoNonMostraLaProvaPrecedente)
{
    benchsim::VeicoloConfig c;
    c.assi = {{4000, 4000}, {4000, 4000}};
    c.aderenza = 0.8;
    c.arrivoMs = -1;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 8000);
    for (int lato : {1, 2})
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, lato, benchsim::Curve{{0, 0}, {6000, 0}, {12000, 1200}});
    crea(TCONTROLLI::MotoreRiduttore);
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    ASSERT_GT(vista.valori.value("RPMRULLOSX").toDouble(), 50);

    veicolo->lascia();
    veicolo->arrivaAlle(clk.nowMs() + 8000);
    vista.valori.clear();
    controlli->config.motoreSX = false;
    controlli->F3();
    ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
    EXPECT_GT(vista.valori.value("RPMRULLODX").toDouble(), 50);
    EXPECT_EQ(vista.valori.value("RPMRULLOSX"), "0.0");
    EXPECT_EQ(vista.aspetti.value("RPMRULLOSX"), TVISTACONTROLLI::Aspetto::Fallito);
    EXPECT_EQ(controlli->esito.giriSX, 0);
    EXPECT_EQ(motori(), 0);
}

// The converter's resolution that a board's version decides is stored at every start of a
// control, also when the client had it already, by the one rule of every form and run that
// reads the version (the table of cases they share).
TEST_F(ControlliBanco, LaRisoluzioneDecisaDallaVersioneEMemorizzata)
{
    for (const CasoNumeroBit& k : kCasiNumeroBit) {
        SCOPED_TRACE(std::string(k.versione) + " " + k.modello);
        board1.config().versione = QString::fromLatin1(k.versione);
        scheda->NUMEROBIT = k.prima;
        programma.TIPOIMPIANTO = QString::fromLatin1(k.impianto);
        ServiziRegistrati s;
        s.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        s.CONFIGURAZIONE.TIPOPFR = QString::fromLatin1(k.modello);
        TCONTROLLI c(programma, s, *scheda, vista);
        c.TIPOTEST = TCONTROLLI::Attrito;
        clk.scheduleIn(1000, [&c] { c.F2(); });
        c.F3();
        EXPECT_EQ(s.scritture.filter(QStringLiteral("NUMEROBIT")),
                  k.scritta ? QStringList{QString::fromLatin1(k.scritta)} : QStringList{});
        EXPECT_EQ(scheda->NUMEROBIT, k.atteso);
    }
}

} // namespace

namespace {

// The R2 control on the left side, with and without the debug option: only the left motor
// and board 1 are used, the first line's pressure is shown, the highest force stays 0 for
// the first 2000 ms of measuring although the wheel already brakes, and the pairs reach
// VALORIFRENO.log and the memo only with the debug option.
TEST_F(ControlliBanco, R2SinistroConESenzaDebug)
{
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        programma.FLAGDEBUG = debug;
        QFile::remove(cartella + "/VALORIFRENO.log");
        vista.messaggi.clear();
        vista.valori.clear();
        vista.memo.clear();
        SensoriPressione sensori(servizi);
        asse(2000, 15000, 0.65);
        // The driver already brakes when the motor starts.
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 800}, {4000, 800}, {14000, 2000}});
        crea(TCONTROLLI::CoefficienteR2);
        QString primaDeiDueSecondi, dopoIDueSecondi;
        std::optional<qint64> avvio;
        std::function<void()> guarda = [&] {
            if ((board1.uscite() & 0x0F) == 0) {
                clk.scheduleIn(1, guarda);
                return;
            }
            avvio = clk.nowMs();
            clk.scheduleIn(1900, [&] { primaDeiDueSecondi = vista.valori.value("forzaR2"); });
            clk.scheduleIn(2400, [&] { dopoIDueSecondi = vista.valori.value("forzaR2"); });
        };
        clk.scheduleIn(1, guarda);
        controlli->F3();
        ASSERT_TRUE(controlli->esito.completata) << vista.messaggi.join(" | ").toStdString();
        EXPECT_TRUE(vista.messaggi.contains("RAGGIUNTO SLITTAMENTO SX"));
        EXPECT_EQ(primaDeiDueSecondi, "0");
        EXPECT_GT(dopoIDueSecondi.toInt(), 0);
        EXPECT_EQ(vista.valori.value("pressioneR2"), "310");
        ASSERT_TRUE(avvio.has_value());
        for (const benchsim::UsciteEvento& u : board1.storiaUscite())
            EXPECT_EQ(u.byte & 0x0C, 0);
        for (const benchsim::ReceivedRequest& r : line.requests()) {
            if (r.atMs >= *avvio && r.letter == 'R') {
                EXPECT_EQ(r.address, 1);
            }
        }
        if (debug) {
            EXPECT_FALSE(vista.memo.isEmpty());
            EXPECT_TRUE(log("VALORIFRENO.log").contains(";" + vista.valori.value("forzaR2") + ";310;"));
        } else {
            EXPECT_TRUE(vista.memo.isEmpty());
            EXPECT_FALSE(QFile::exists(cartella + "/VALORIFRENO.log"));
        }
        EXPECT_EQ(motori(), 0);
        controlli->chiudi();
        controlli.reset();
        veicolo.reset();
    }
}

} // namespace
