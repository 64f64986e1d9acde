#pragma once
// Results of one axle (or one parking-brake step) of a brake test, shared by every test,
// analysis and report. Plain data: copied whole from the test form to the report.

#include <array>
#include <cstdint>

struct TRISULTATIASSE {
    int32_t PESOSX = 0;
    int32_t PESODX = 0;
    int32_t PESODINSX = 0;
    int32_t PESODINDX = 0;
    int32_t PESODISS = 0;
    int32_t FRENOSX = 0;
    int32_t FRENODX = 0;
    int32_t IPICCOFRENOSX = 0;
    int32_t IPICCOFRENODX = 0;
    int32_t VUVIVEDPICCOFRENOSX = 0;
    int32_t VUVIVEDPICCOFRENODX = 0;
    double FRENOESTRAPOLATOSX = 0;
    double FRENOESTRAPOLATODX = 0;
    double PRESSIONEMASSIMA = 0;
    int32_t FRENODISS = 0;
    int32_t EFFSX = 0;
    int32_t EFFDX = 0;
    int32_t PED1 = 0;
    int32_t PED2 = 0;
    double INIZIOMISURA = 0;   // time of day as a day fraction
    double FINEMISURA = 0;
    double DATAMISURA = 0;     // days since 30/12/1899
    int32_t TEMPOAZIONAMENTOSX = 0;
    int32_t TEMPOAZIONAMENTODX = 0;
    bool STAZIONAMENTO = false;
    int32_t OVALIZZAZIONEDX = 0;
    int32_t OVALIZZAZIONESX = 0;
    int32_t FORZAPARASSITADX = 0;
    int32_t FORZAPARASSITASX = 0;
    int32_t FORZAPARASSITAPERCDX = 0;
    int32_t FORZAPARASSITAPERCSX = 0;
    double VELOCITAINGRESSO = 0;
    bool ACQUISIZIONETARGA = false;
    bool FRENATAVALIDA = false;
    int32_t TEMPOAZIONAMENTO = 0;
    int32_t IMAXPESOSX = 0;
    int32_t IMAXPESODX = 0;
    int32_t FRENOSXMAX = 0;
    int32_t FRENODXMAX = 0;
    int32_t IFRONTESALITAPESOSX = 0;
    int32_t VUVIVED_FRONTESALITAPESOSX = 0;
    int32_t IFRONTEDISCESAPESOSX = 0;
    int32_t VUVIVED_FRONTEDISCESAPESOSX = 0;
    int32_t IFRONTESALITAPESODX = 0;
    int32_t VUVIVED_FRONTESALITAPESODX = 0;
    int32_t IFRONTEDISCESAPESODX = 0;
    int32_t VUVIVED_FRONTEDISCESAPESODX = 0;
    // Braking curves, rows 1..2600 of five columns: index [row][col] with row 1..2600 and
    // col 1..5 (index 0 unused, so the rows and columns read as they are numbered).
    std::array<std::array<int32_t, 6>, 2601> datifrenata{};
    int32_t TEMPOFRENATASX = 0;
    int32_t TEMPOFRENATADX = 0;

    bool operator==(const TRISULTATIASSE&) const = default;
};

// Entries 1..10 (index 0 unused).
struct TRISULTATIASSETOTALE {
    std::array<TRISULTATIASSE, 11> v{};
    TRISULTATIASSE& operator[](int i) { return v.at(static_cast<std::size_t>(i)); }
    const TRISULTATIASSE& operator[](int i) const { return v.at(static_cast<std::size_t>(i)); }
    bool operator==(const TRISULTATIASSETOTALE&) const = default;
};
