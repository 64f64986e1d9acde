#pragma once
// The analysis of a braking run handed in sample by sample, by the user's method: the
// whole vehicle, or one axle on its n-th passage over the plates.

#include "engine/campioni.h"
#include "engine/pstrfrenikvr.h"

namespace vuvived {

// The six analysis parameters of the engine.
struct ParametriUtente {
    int tCampione = 5;
    int sogliaInizio = 100;
    int sogliaFine = 10;
    int ritardoPost = 50;
    int maxPedale1 = 500;
    int maxPedale2 = 500;
};

// A braking segment of one cell: start, peak, end (exclusive).
struct Segmento {
    int inizio = 0;
    int picco = 0;
    int fine = 0;
};

bool rilevaAnteriore(const Campioni& d, int cella, const ParametriUtente& p, Segmento& out);
bool rilevaPosteriore(const Campioni& d, int cella, const ParametriUtente& p, int ritardo, Segmento& out);
bool rilevaPassaggio(const Campioni& d, int cella, const ParametriUtente& p, int passaggio, int ritardo,
                     Segmento& out);

// Analyses the in-data (its weights are corrected in place), fills the record, and puts
// the trimmed braking into the recorded data. 1 when every quantity was computed.
int analisiFrenataByUser(Campioni& datiIn, const ParametriUtente& p, AnalisiFrenataRec& rec,
                         Campioni& datiRegistrati);

} // namespace vuvived
