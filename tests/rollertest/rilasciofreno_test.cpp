// A truck bench's motor start releases the electric brake a second before the motor bits.
// A stop inside that second (Esc, which the form's closing also makes; F5, which stops the
// motors and lets the test go on) ends the start: no motor bit reaches the wire until the
// operator starts again, and the stop is on the wire at once.

#include "provafixtures.h"

#include "../instruments/uscitesulfilo.h"

namespace {

class FermataNelRilascioProva : public ProvaRulli, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void frenoElettrico()
    {
        scheda->flagGestioneFrenoElettrico = true;
        scheda->FRENO_ELETTRICO_ATTIVO = kBitFrenoElettrico;
        board1.config().frenoElettrico = true;
    }
};

TEST_P(FermataNelRilascioProva, NessunBitMotoreFinoAllaRipartenza)
{
    const int tasto = std::get<0>(GetParam());
    const qint64 ms = std::get<1>(GetParam());
    frenoElettrico();
    auto2Assi(5000);
    FermataNelRilascio fermata(line, board1, ms, [&] { operatore.premi(tasto); });
    // After F5 the start fails and the operator is asked: he repeats (F1), and once the
    // motor of that start turns he leaves with Esc.
    qint64 ripartenza = std::numeric_limits<qint64>::max();
    std::function<void()> guarda = [&] {
        if (board1.uscite() & kBitMotori)
            clk.scheduleIn(100, [&] { operatore.premi(27); });
        else
            clk.scheduleIn(10, guarda);
    };
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        // After Esc the keys are the interrupted step's, where the operator leaves.
        if (operatore.escPremuto || d[0] != QLatin1String("F1 - RIPETI") || d[3] != QLatin1String("F4 - USCITA")
            || !d[2].isEmpty())
            return false;
        clk.scheduleIn(200, [&] {
            ripartenza = clk.nowMs();
            operatore.premi(1);
            guarda();
        });
        return true;
    };
    prova->esegui();

    verificaFermataNelRilascio(line, board1, fermata, ms, 20, ripartenza);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    if (tasto == 116) {
        EXPECT_TRUE(operatore.mostrato("ATTENZIONE|MOTORE SX NON AVVIATO|"));
        ASSERT_LT(ripartenza, std::numeric_limits<qint64>::max()) << "the operator was not asked";
        // The operator's repeat starts the motor again, the brake released first.
        EXPECT_TRUE(avvioSulFilo(line, ripartenza));
    } else {
        EXPECT_EQ(ripartenza, std::numeric_limits<qint64>::max());
        EXPECT_EQ(operatore.chiusure, 1);
    }
    EXPECT_EQ(board1.uscite(), 0);
    EXPECT_EQ(board1.avviiControFreno(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tasti, FermataNelRilascioProva,
                         ::testing::Combine(::testing::Values(27, 116), ::testing::Values(100, 500, 900)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 27 ? "Esc" : "F5") + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

} // namespace
