// Every way out of the motor pages puts "all motors off" on the wire within a bound, also
// while a board request is waiting for its reply or a start waits on the electric brake,
// and no motor starts afterwards until the operator starts one again.

#include "diagnosifixture.h"

#include <functional>
#include <stdexcept>

namespace {

struct ViaDiUscita {
    const char* nome;
    // What happens at the chosen moment.
    std::function<void(DiagnosiBanco&, TDIAGNOSIRULLI&, benchsim::ControllerBoard&, platform::ManualClock&)> azione;
    qint64 limiteMs;   // from the moment to the motor-off frame on the wire
};

// Fixture access for the table below.
class SicurezzaMotori : public DiagnosiBanco,
                        public ::testing::WithParamInterface<std::tuple<int, bool>> {
public:
    static const std::vector<ViaDiUscita>& vie()
    {
        static const std::vector<ViaDiUscita> v = {
            {"Esc", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.tasto(27); }, 20},
            {"F2 pausa", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.tasto(2); }, 20},
            {"F3 uscita", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.tasto(3); }, 20},
            {"F4 cambio pagina", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.tasto(4); }, 20},
            {"F8 tasto di stop", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.tasto(8); }, 20},
            {"chiusura del form", [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) { d.chiudi(); }, 20},
            // One input read that the client gives up (three sends of 500 ms and a last
            // wait), the reply pending at that moment, and one cycle.
            {"scheda silenziosa",
             [](auto&, auto&, benchsim::ControllerBoard& b, platform::ManualClock& c) {
                 for (char lettera : {'\0', 'X'})
                     b.setFault(lettera, benchsim::BoardFault::silentFrom(c.nowMs()));
             },
             4 * 500 + 300 + 30 + 20},
            {"eccezione nel ciclo",
             [](auto&, TDIAGNOSIRULLI& d, auto&, auto&) {
                 d.suCiclo = [&d] {
                     d.suCiclo = {};
                     throw std::runtime_error("guasto");
                 };
             },
             500 + 30 + 20},
        };
        return v;
    }
};

TEST_P(SicurezzaMotori, FermataSulFiloEntroIlLimite)
{
    const ViaDiUscita& via = vie().at(static_cast<std::size_t>(std::get<0>(GetParam())));
    const bool conRichiestaInAttesa = std::get<1>(GetParam());
    SCOPED_TRACE(via.nome);
    autoSuiRulli();
    segnali();
    cicli(200);
    ASSERT_TRUE(diag->PRESENZASXF && diag->PRESENZADXF);
    diag->tasto(6);
    cicli(1500);
    ASSERT_TRUE(diag->MOTORI_ON());
    ASSERT_EQ(motori(board1), 1);
    if (conRichiestaInAttesa)
        board1.setFault('X', benchsim::BoardFault::delay(300));

    // The moment: at once, or inside the wait for an input reply.
    qint64 t0 = -1;
    std::function<void()> momento = [&] {
        if (conRichiestaInAttesa && !diag->arresto().richiestaInCorso()) {
            clk.scheduleIn(1, momento);
            return;
        }
        t0 = clk.nowMs();
        via.azione(*this, *diag, board1, clk);
    };
    clk.scheduleIn(95, momento);

    cicli(4000);
    ASSERT_GE(t0, 0);

    const std::optional<qint64> fermata = fermataDopo(t0);
    ASSERT_TRUE(fermata.has_value());
    EXPECT_LE(*fermata - t0, via.limiteMs);
    // Nothing starts a motor afterwards: the cycles go on (when the form is open) and the
    // vehicle still stands on the rollers.
    if (!diag->chiuso())
        cicli(2000);
    EXPECT_FALSE(avvioDopo(*fermata));
    if (std::string(via.nome) != "scheda silenziosa") {
        EXPECT_EQ(motori(board1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Vie, SicurezzaMotori,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Bool()),
                         [](const auto& info) {
                             return "via" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_inAttesa" : "_libera");
                         });

// On a truck bench a start releases the electric brake a second before the motor bits.
// A way out 0.1, 0.5 or 0.9 s into that second ends the start: no motor bit reaches the
// wire, the stop follows at once, and the motor starts again only when the operator asks.
class FermataNelRilascioDiagnosi : public DiagnosiBanco, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(FermataNelRilascioDiagnosi, NessunBitMotoreSulFilo)
{
    // The ways that are a key or the form closing (a board or a cycle cannot fail inside
    // the start, which makes no read).
    const ViaDiUscita& via = SicurezzaMotori::vie().at(static_cast<std::size_t>(std::get<0>(GetParam())));
    const qint64 ms = std::get<1>(GetParam());
    SCOPED_TRACE(via.nome);
    autoSuiRulli();
    segnali();
    frenoElettrico();
    cicli(200);
    FermataNelRilascio fermata(line, board1, ms, [&] { via.azione(*this, *diag, board1, clk); });
    diag->tasto(6);
    cicli(3000);
    verificaFermataNelRilascio(line, board1, fermata, ms, via.limiteMs);
    if (diag->chiuso() || diag->pagina() != TDIAGNOSIRULLI::Pagina::Segnali)
        return;
    EXPECT_FALSE(diag->MOTORI_ON());
    // The operator starts the motor again: release, then the motor a second later.
    diag->tasto(6);
    cicli(1500);
    EXPECT_TRUE(diag->MOTORI_ON());
    EXPECT_EQ(motori(board1), 1);
    EXPECT_EQ(board1.avviiControFreno(), 0);
}

INSTANTIATE_TEST_SUITE_P(Vie, FermataNelRilascioDiagnosi,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(100, 500, 900)),
                         [](const auto& info) {
                             return "via" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

} // namespace
