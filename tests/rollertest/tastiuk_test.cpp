// The UK keys: F3 moves the axle under test from the first to the second once (after the
// first axle's parking test when it is tested), and the vectors the chart views show.
#include "referti_fixture.h"
#include "rollertest/tastifineprova.h"
#include "rollertest/tastiuk.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

// The running test as the keys see it, with the UK axle rule.
class ProvaTastiUK : public IVISTATASTI, public IPROVATASTI {
public:
    explicit ProvaTastiUK(const TPROGRAMMA& p) : programma(p) {}
    void uscitaRulli(bool) override {}
    void riavviaProva() override {}
    void nascondiPulsanti() override {}
    void abbassaEspulsore() override {}
    void chiudiProva() override {}
    void mostraTasti(const std::array<QString, 4>&) override {}
    void mostraRiepilogoFinale() override {}
    void tracciaTasto(const QString&) override {}
    int asseDopoAvanzamento(const TPIANOPROVE& piano, int passoFinito) const override
    {
        return asseDopoAvanzamentoUK(piano, passoFinito, programma.VEICOLOINESAME.FRENOSTAZ);
    }
    const TPROGRAMMA& programma;
};

TEST(TastiUK, F3MovesTheAxleOnOnceToTheSecond)
{
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    const struct {
        const char* frenostaz;
        std::vector<bool> staz;    // the plan's entries
        std::vector<int> assi;     // NUMASSEINCORSO after each F3 advance
    } casi[] = {
        {"1", {false, true, false}, {1, 2, 2}},
        {"2", {false, true, false}, {2, 2, 2}},
        {"12", {false, true, false, true}, {1, 2, 2, 2}},
        {"", {false, false}, {2, 2}},
        {"3", {false, false, false, true}, {2, 2, 2, 2}},   // three axles: never beyond 2
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        referti::Prova prova;
        prova.programma->VEICOLOINESAME.FRENOSTAZ = c.frenostaz;
        auto piano = std::make_unique<TPIANOPROVE>();
        int k = 0;
        for (const bool s : c.staz) {
            ++k;
            piano->passo(k).NUMPROVE = 1;
            piano->prova(k, 1).STAZIONAMENTO = s;
        }
        piano->TOTPROVEDAFARE = k;
        piano->PROVAINCORSO = piano->PROVAPERASSE = piano->PROVATOTINCORSO = piano->NUMASSEINCORSO = 1;
        TSCRITTOREREFERTI scrittore(*prova.programma, *prova.risultati, prova.dati);
        TIMPOSTAZIONICONSEGNA imp;
        referti::RefertoFinto referto;
        TCONSEGNA consegna(*prova.programma, scrittore, imp, referto, {});
        TSTATOTASTI stato;
        ProvaTastiUK uk(*prova.programma);
        TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, uk, uk, consegna);
        stato.Flag_PartenzaMotori = true;
        std::vector<int> assi;
        for (std::size_t i = 0; i < c.staz.size(); ++i) {
            stato.FLAG_AVANZA_PROVA = true;
            tasti.PULSANTE3Click();
            assi.push_back(piano->NUMASSEINCORSO);
        }
        EXPECT_EQ(assi, c.assi);
        EXPECT_TRUE(stato.PROVATERMINATA);
    }
}

} // namespace
