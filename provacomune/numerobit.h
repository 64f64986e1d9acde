#pragma once
// The resolution of a controller board's converter, decided in one place for every form
// and run that sets it from the bench board's version text: the calibration, controls and
// roller diagnostics forms and the Serbian and UK roller runs.

#include <QString>

#include <functional>

class TconnectScheda;

// 65536 for the models K2369, K2358, K3369 and K3358 on a board whose version begins
// "TRU rev3", "TRU rev4" or "TRU rev5"; 16384 for any other model on "TRU rev3" or
// "TRU rev4", and on "TRU rev5" too where `rev5` (the calibration form's reading);
// otherwise `attuale` unchanged.
int numeroBitScheda(const QString& versione, const QString& modello, int attuale, bool rev5 = false);

// Decides the client's NUMEROBIT from a board's version text (numeroBitScheda); `salva`
// hears the number whenever the version decided it ("TRU rev3", "TRU rev4", or "TRU rev5"
// of a model with 65536 steps or, with `rev5`, of any model), to be stored. "ERRORE"
// changes nothing.
void impostaRisoluzione(TconnectScheda& scheda, const QString& versione, const QString& modello,
                        const std::function<void(int)>& salva, bool rev5 = false);

// The parameter-store section of NUMEROBIT: the truck roller bench's, or the roller
// bench's.
QString sezioneNumeroBit(bool autocarro);
