// The per-reading work of a braking run on a truck bench with air brakes (the heaviest
// case): spike filter of the roller speeds, smoothing of both forces, braking detection,
// maxima, the force/pressure pair ring, the sample store, the live imbalance and the slip.
// And the once-per-step computations over a full curve. Boards answer every 10-20 ms; the
// figures say how small a share of that the computing takes.
#include "instruments/risultatiasse.h"
#include "rollertest/calcolipasso.h"
#include "rollertest/dissimetria.h"
#include "provacomune/freniaria.h"
#include "rollertest/kernelcorsa.h"
#include "rollertest/letturefreno.h"
#include "rollertest/piano.h"
#include "provacomune/valoricorsa.h"
#include "stato/programma.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// One reading of the boards: forces rising with a little noise, pressures, speeds.
struct Lettura {
    double frenoSX, frenoDX, pressione, pressione2, velRulloSx, velRulloDx, velRullinoSx, velRullinoDx, ped1;
};

Lettura lettura(int i)
{
    const double t = (i % 1500) / 1500.0;
    const double rumore = std::sin(i * 0.7) * 15;
    return {8000 * t + rumore, 7600 * t - rumore, 700 * t, 690 * t, 2.5, 2.5, 2.5 - t, 2.5 - 0.9 * t, 400 * t};
}

// The state a braking run keeps across readings.
struct Corsa {
    TVALORICORSA v;
    TLETTUREFRENO letture;
    TANELLOFRENATA anello;
    TMEDIABLOCCHI mediaSX{3}, mediaDX{3};
    int dissimetriaIstantanea = 0;
    double slipSX = 0, slipDX = 0;

    void ciclo(const Lettura& l, const VEICOLO& veicolo, int curva)
    {
        double rulloSx = l.velRulloSx, rulloDx = l.velRulloDx;
        eliminazionePicchiAnomaliVelocita(veicolo.TIPOVEICOLO, rulloSx, rulloDx);
        const double visSX = mediaSX.aggiungi(l.frenoSX);
        const double visDX = mediaDX.aggiungi(l.frenoDX);
        const bool frenata = l.frenoSX > 1.5 * v.forzaParassitaSx + 10 || l.frenoDX > 1.5 * v.forzaParassitaDx + 10;
        if (!frenata)
            anello.riavvia();
        else {
            if (v.minPressSX == -1) {
                v.minPressSX = l.pressione;
                v.minFrenoSX = l.frenoSX;
            }
            anello.MEMORIZZAZIONE_VALORI_FRENATA(l.frenoSX, l.frenoDX, l.pressione, l.pressione2, false);
        }
        if (l.frenoSX >= v.maxFrenoSX) {
            v.maxFrenoSX = l.frenoSX;
            v.maxPed = std::max(v.maxPed, l.ped1);
            v.maxPressSX = std::max(v.maxPressSX, l.pressione);
        }
        if (l.frenoDX >= v.maxFrenoDX) {
            v.maxFrenoDX = l.frenoDX;
            v.deltaFrenoMAX = std::abs(l.frenoSX - l.frenoDX);
            v.maxPressDX = std::max(v.maxPressDX, l.pressione2);
        }
        v.pressioneMassimaRaggiunta = std::max(v.pressioneMassimaRaggiunta, l.pressione);
        if (!letture.aggiungi(curva, l.frenoSX, l.frenoDX, l.ped1, 0, 0))
            letture.impostaIndiciLetture(curva, 1);   // keep the benchmark running past the bound
        v.deltaFrenoMAX = std::abs(visSX - visDX);
        dissimetriaIstantanea = calcoloDissimetria(v.maxFrenoSX, v.maxFrenoDX);
        const double rullinoSx = l.velRullinoSx * 0.95, rullinoDx = l.velRullinoDx * 0.95;
        if (rulloSx > 0)
            slipSX = (rulloSx - rullinoSx) / rulloSx * 100;
        if (rulloDx > 0)
            slipDX = (rulloDx - rullinoDx) / rulloDx * 100;
    }
};

void perLettura(benchmark::State& state)
{
    VEICOLO veicolo;
    veicolo.TIPOVEICOLO = QStringLiteral("PESANTE");
    auto corsa = std::make_unique<Corsa>();
    corsa->v.forzaParassitaSx = corsa->v.forzaParassitaDx = 200;
    int i = 0;
    for (auto _ : state) {
        corsa->ciclo(lettura(i++), veicolo, 1);
        benchmark::DoNotOptimize(corsa->dissimetriaIstantanea);
        benchmark::DoNotOptimize(corsa->slipSX);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(perLettura);

// The end of an air-braked truck step over a full curve of 2000 samples and 100 pairs:
// tail hold, largest difference, R², lines, extrapolated forces, imbalance, validity.
void finePasso(benchmark::State& state)
{
    auto programma = std::make_unique<TPROGRAMMA>();
    programma->TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma->FLAG_FORZE_ESTRAPOLATE = true;
    programma->maxPressione = programma->pressioneMaxCircuito = 800;
    VEICOLO& v = programma->VEICOLOINESAME;
    v.NUMASSI = 2;
    v.NRUOTE = 4;
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    v.PRESSIONEDISTRIBUTORE = 650;
    auto piano = std::make_unique<TPIANOPROVE>();
    SettaggioTESTI(*piano, *programma, false);
    auto corsa = std::make_unique<Corsa>();
    for (int i = 0; i < CAMPIONIPERSERIE; ++i)
        corsa->ciclo(lettura(i), v, 1);
    auto temp = std::make_unique<TLETTUREFRENO>();
    auto copia = std::make_unique<TLETTUREFRENO>();
    auto R = std::make_unique<TRISULTATIASSE>();
    for (auto _ : state) {
        TLETTUREFRENO letture = corsa->letture;
        TVALORICORSA valori = corsa->v;
        TPASSO p(*programma, *piano, valori, letture, *temp, *copia, corsa->anello, *R);
        benchmark::DoNotOptimize(calcoliPasso(p).V);
    }
}
BENCHMARK(finePasso)->Unit(benchmark::kMicrosecond);

// The four-wheel-drive comparison of two runs of 1000 samples each.
void confronto4wd(benchmark::State& state)
{
    auto letture = std::make_unique<TLETTUREFRENO>();
    for (int i = 0; i < 1000; ++i) {
        letture->aggiungi4wd(1, true, 8 * i + (i % 7), i / 3, i, 1000);
        letture->aggiungi4wd(1, false, 7.6 * i + (i % 5), i / 3.1, i, 1000);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(calcolo_dissimetria_4wd(*letture, 1, 0, 0, 8000, 7600, 1));
}
BENCHMARK(confronto4wd)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
