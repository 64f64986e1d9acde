#pragma once
// The converter resolution a bench board's version decides, as one table for every form
// and run that reads the version (the calibration, controls and roller diagnostics forms,
// the Serbian and UK roller runs): the same board and model must leave the same NUMEROBIT
// in the board client and in the parameter store whichever of them ran, or each would
// overwrite what the other stored. The calibration form alone also decides a "TRU rev5"
// board of any model (its own columns below, where they differ).

struct CasoNumeroBit {
    const char* versione;   // the bench board's version reply
    const char* modello;    // the configured model code
    const char* impianto;   // the plant class (the section stored)
    int prima;              // the client's NUMEROBIT before
    int atteso;             // ... and after
    const char* scritta;    // the parameter-store entry written, or nullptr
    int attesoTaratura = 0;                  // the calibration form's NUMEROBIT after (0: atteso)
    const char* scrittaTaratura = nullptr;   // ... and its entry written, where attesoTaratura is set
};

inline constexpr CasoNumeroBit kCasiNumeroBit[] = {
    // Every model but four: 16384 on "TRU rev3" and "TRU rev4" (the first 8 characters, as
    // written); "TRU rev5" and other boards keep the parameters' resolution, but the
    // calibration form gives a "TRU rev5" board 16384 too.
    {"TRU rev3 2.1", "K2340 LD", "AUTO", 4096, 16384, "CaratteristicheCelleRulli/NUMEROBIT=16384"},
    {"TRU rev4", "K2340 LD", "AUTO", 4096, 16384, "CaratteristicheCelleRulli/NUMEROBIT=16384"},
    {"TRU rev41", "K2340 LD", "AUTO", 4096, 16384, "CaratteristicheCelleRulli/NUMEROBIT=16384"},
    {"TRU rev5 1.0", "K2340 LD", "AUTO", 4096, 4096, nullptr, 16384, "CaratteristicheCelleRulli/NUMEROBIT=16384"},
    {"TRU rev2", "K2340 LD", "AUTO", 4096, 4096, nullptr},
    {"tru rev3", "K2340 LD", "AUTO", 4096, 4096, nullptr},
    {"SCHEDA 1.0", "K2340 LD", "AUTO", 4096, 4096, nullptr},
    // K2369, K2358, K3369 and K3358: 65536 on "TRU rev3" to "TRU rev5", stored also when
    // the client had it already.
    {"TRU rev3 1.0", "K2369", "AUTO", 16384, 65536, "CaratteristicheCelleRulli/NUMEROBIT=65536"},
    {"TRU rev4 2.1", "K2358", "AUTO", 16384, 65536, "CaratteristicheCelleRulli/NUMEROBIT=65536"},
    {"TRU rev5 1.0", "K2358", "AUTO", 4096, 65536, "CaratteristicheCelleRulli/NUMEROBIT=65536"},
    {"TRU rev2", "K2358", "AUTO", 4096, 4096, nullptr},
    // Truck benches store under their own section.
    {"TRU rev4 2.1", "K3358", "AUTOCARRO", 16384, 65536, "CaratteristicheCelleRulliAutocarro/NUMEROBIT=65536"},
    {"TRU rev5 1.0", "K3369 JU", "AUTOCARRO", 65536, 65536, "CaratteristicheCelleRulliAutocarro/NUMEROBIT=65536"},
    {"TRU rev4 2.1", "K3340 JU", "AUTOCARRO", 4096, 16384, "CaratteristicheCelleRulliAutocarro/NUMEROBIT=16384"},
};
