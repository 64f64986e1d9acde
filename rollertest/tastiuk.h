#pragma once
// The UK roller test's rules for its end-of-test keys and charts that differ from the base
// keys: how F3 moves the axle under test on, which curve vector a chart view shows, and
// which charts a view draws.

#include "rollertest/piano.h"

#include <QString>

// The axle under test once the UK plan has moved past step `passoFinito`. Only the first
// axle moves on, and only to the second: at once when the first axle's parking brake is not
// tested (FRENOSTAZ without "1"), else once the step just finished is that parking test.
// Every later axle is tested as the second (its results go to the second axle's vectors).
int asseDopoAvanzamentoUK(const TPIANOPROVE& piano, int passoFinito, const QString& FRENOSTAZ);

// The curve vector of plan step `passo` with the axle under test `NUMASSEINCORSO`.
int vettorePassoUK(const TPIANOPROVE& piano, int passo, int NUMASSEINCORSO);

// The vector a final chart view shows: 1 the first axle's service, 2 the second axle's
// service (vector 3), 3 the tested parking brake (vector 2 when the first axle's is tested,
// else vector 4).
int vettoreVistaFinaleUK(int quale, const QString& FRENOSTAZ);

// The force-against-time chart and the imbalance diagram are drawn for a service vector
// only: a parking vector keeps what the charts showed (their titles still change).
bool disegnaForzeEDissimmetriaUK(int vettore);
