#pragma once
// The analysis of a recorded braking (service, parking and single-axle tests), and the
// adhesion and rear-imbalance corrections of its brake forces. Plain functions over the
// samples, shared by the test threads and their twins for supplied samples.

#include "engine/campioni.h"
#include "engine/pstrfrenikvr.h"

namespace vuvived {

// Which cells a braking is analysed over.
enum class Asse { Tutti, Anteriore, Posteriore };

struct ParametriAnalisi {
    const ImpostazioniFrenata_PstrFreniKvr* s = nullptr;
    bool stazionamento = false;
    bool gemello = false;  // the twin for supplied samples
    Asse asse = Asse::Tutti;
};

// The reset values of the result block.
void azzeraRisultati(FrenataRes& r);

// The adhesion correction; true when at least one sample was corrected.
bool correzioneAderenza(Campioni& d, const ImpostazioniFrenata_PstrFreniKvr& s, Asse asse);

// The rear-imbalance correction over e0 .. s1 (s1 exclusive in its passes).
void correzioneDissimmetriaPost(Campioni& d, int e0, int s1, float gamma, int cicli);

// Steps 1 to 10 of the analysis into r (r was reset by the caller).
void analizzaFrenata(Campioni& d, const ParametriAnalisi& p, FrenataRes& r);

} // namespace vuvived
