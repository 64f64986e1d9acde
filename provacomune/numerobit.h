#pragma once
// The resolution of a controller board's converter, decided in one place for every form
// that sets it from the board's version text.

#include <QString>

// 65536 for the models K2369, K2358, K3369 and K3358 on a board whose version begins
// "TRU rev3", "TRU rev4" or "TRU rev5"; 16384 for any other model on "TRU rev3" or
// "TRU rev4"; otherwise `attuale` unchanged.
int numeroBitScheda(const QString& versione, const QString& modello, int attuale);
