#pragma once
// The one-page report of the suspension test (EUSAMA): centre, vehicle, tester, the
// adhesion of each wheel and the left/right difference of each axle on coloured fields,
// and one status sentence per axle.

#include "reports/bande.h"
#include "reports/datireferto.h"

#include <QColor>

namespace referto {

// Colour and score of a wheel's adhesion (40 or more lime 1, 25..39 yellow 2, below 25
// red 3) and of an axle's left/right difference (below 15 lime 1, else yellow 2).
struct Punteggio {
    QColor colore;
    int punti = 0;
};
Punteggio punteggioAderenza(int aderenza);
Punteggio punteggioDifferenza(int differenza);
// The status sentence of an axle from its three scores; the same in every language.
QString statoAmmortizzatori(bool anteriore, int somma);

class RefertoSospensioni {
public:
    explicit RefertoSospensioni(const TDATIREFERTOSOSPENSIONI& dati) : m_dati(dati) {}
    Documento crea() const;

private:
    QString tr(const QString& t) const { return m_dati.traduci ? m_dati.traduci(t) : t; }
    const TDATIREFERTOSOSPENSIONI& m_dati;
};

} // namespace referto
