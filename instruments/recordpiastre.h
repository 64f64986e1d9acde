#pragma once
// The records of the plate side: one plate sample as this program keeps it, the plate
// test's reading settings, the vehicle limits and results of the peak analysis, the
// shared analysis results, and the recordings of the multi-plate truck bench.

#include <QString>

#include <array>
#include <cstdint>

// One sample of the four plates (40 bytes). Plates 1-4 are p[0..3] and a[0..3]: front
// left, front right, rear left, rear right.
struct CellInfo_PstrFreniKvr {
    std::array<int32_t, 4> p{};   // vertical force (weight), N
    std::array<int32_t, 4> a{};   // horizontal force (brake), N
    int16_t pdl1 = 0;             // pedal-meter forces
    int16_t pdl2 = 0;
    uint32_t t = 0;               // ms

    bool operator==(const CellInfo_PstrFreniKvr&) const = default;
};
static_assert(sizeof(CellInfo_PstrFreniKvr) == 40, "the program's plate sample is 40 bytes");

// Rows 1..1500 of a braking run (row 0 unused and kept zero).
inline constexpr int kRigheFrenata = 1500;
using Tdatafrenata = std::array<CellInfo_PstrFreniKvr, kRigheFrenata + 1>;
// Samples of the resampled curve at most.
inline constexpr int kMaxLettureFrenata = 800;

// The plate test's reading settings.
struct TImpostazioniFrenataLettura {
    int32_t PercentualeDeviazioneStd = 0;
    int32_t TempoCalcoloStabilitaPeso = 0;   // ms
    bool Stabilita = false;
    int32_t TriggerFreno = 0;                // percent
};

// The analysis results as the forms read them: 50 words, each producer writing its own.
struct TrisultatiAnalisiFrenata {
    std::array<int32_t, 4> riservati{};   // words 0-3, never written
    float velocita = 0;                   // 4, km/h
    int32_t ruoteValide = 0;              // 5
    std::array<int32_t, 4> forzaFreno{};  // 6-9
    std::array<int32_t, 4> pesoStatico{}; // 10-13
    std::array<int32_t, 4> pesoDinamico{};// 14-17
    std::array<float, 4> efficienza{};    // 18-21
    float efficienzaTotale = 0;           // 22
    float dissimmetriaAnt = 0;            // 23
    float dissimmetriaPost = 0;           // 24
    float dissimmetriaAntMax = 0;         // 25
    float dissimmetriaPostMax = 0;        // 26
    std::array<int32_t, 4> indiceInizio{};// 27-30
    std::array<int32_t, 4> indiceFine{};  // 31-34
    std::array<int32_t, 4> indicePicco{}; // 35-38
    std::array<int32_t, 11> errore{};     // 39-49

    bool operator==(const TrisultatiAnalisiFrenata&) const = default;
};
static_assert(sizeof(TrisultatiAnalisiFrenata) == 50 * 4, "the analysis results are 50 words");

// The vehicle's limits for the actuating controls of one braking step.
struct tdatiVeicolo {
    int32_t LIMITE1 = 0;
    int32_t LIMITE2 = 0;
    int32_t LIMITESTAZ = 0;
    QString SCHEMAFRENOMOTO;            // "II", "IC", "CC"
    QString AZIONAMENTOFRENOSERVIZIO;   // "LEVA1_LEVA2", "LEVA1_PEDALE1", "PEDALE"
    bool STAZIONAMENTO = false;
    int32_t ASSESTAZIONAMENTO = 0;
    QString AZIONAMENTOSTAZ;
};

// Results of the peak analysis; per wheel 1-4 at indexes 0-3.
struct trisultatifrenata {
    std::array<int32_t, 4> ForzaMax{};
    std::array<int32_t, 4> Eff{};
    std::array<int32_t, 4> pesoSt{};
    std::array<int32_t, 4> pesodin{};
    std::array<int32_t, 4> pesodinMinimo{};
    int32_t DissAnt = 0, DissPos = 0;
    int32_t DissAntIstantanea = 0, DissPosIstantanea = 0;
    int32_t DissAntPicco = 0, DissPosPicco = 0;
    int32_t pesoStTot = 0, pesodinTot = 0, ForzaMaxTot = 0;
    double Vel = 0;
    double VELPIASTRE = 0;
    std::array<int32_t, 4> TFrenata{};
    int32_t TMaxFrenata = 0;

    bool operator==(const trisultatifrenata&) const = default;
};

// One plate of the multi-plate truck bench: rows 1..1199 of five columns, sampled every
// 8 ms: column 3 weight, column 4 brake force, column 5 time in ms.
inline constexpr int kRighePiattaforma = 1199;
struct Tpiattaforma {
    std::array<std::array<int32_t, 6>, kRighePiattaforma + 1> DatiFrenata{};   // [row][col], index 0 unused
    int32_t Delay = 0;
    double velocitaMedia = 0;
};
// Plates 1..10 (index 0 unused).
struct tMultiPiattaforme {
    std::array<Tpiattaforma, 11> v{};
    Tpiattaforma& operator[](int i) { return v.at(static_cast<std::size_t>(i)); }
    const Tpiattaforma& operator[](int i) const { return v.at(static_cast<std::size_t>(i)); }
};

// One command channel of the multi-plate truck bench (1 the pedal force, 2 and 3 the line
// pressures, 4 a spare): samples 1..1199 (index 0 unused), 8 ms apart, and the ms after
// the synchronisation at which its recording begins.
struct Tcomando {
    std::array<int32_t, kRighePiattaforma + 1> Dati{};
    int32_t Delay = 0;
};
// Channels 1..4 (index 0 unused).
struct tComandi {
    std::array<Tcomando, 5> v{};
    Tcomando& operator[](int i) { return v.at(static_cast<std::size_t>(i)); }
    const Tcomando& operator[](int i) const { return v.at(static_cast<std::size_t>(i)); }
};
