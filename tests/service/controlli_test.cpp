// The controls of a truck roller bench: the arithmetic, and whole runs against the
// simulated bench.

#include "controllifixture.h"

#include "service/controllicalcoli.h"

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
    controlli->salvaAderenza = [&](int c, double sx, double dx) { salvato = {c, sx, dx}; };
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
    EXPECT_EQ(motori(), 0);
    EXPECT_FALSE(controlli->INIZIOPROVA);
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
