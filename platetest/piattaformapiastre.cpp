/*
 * Works out the plate diagram's layout as a pure calculation: visible panels first, then the
 * widths, then the column edges, which depend on both.
 */
#include "platetest/piattaformapiastre.h"

#include <algorithm>

TDISPOSIZIONEPIATTAFORMA disposizionePiattaforma(int numPiastre, int canale, int larghezzaIniziale)
{
    TDISPOSIZIONEPIATTAFORMA d;
    const bool sinistra = numPiastre > 3 || (numPiastre == 2 && (canale == 1 || canale == 2 || canale == 5 || canale == 6));
    const bool destra = numPiastre > 3 || (numPiastre == 2 && (canale == 3 || canale == 4 || canale == 7 || canale == 8));
    const bool centro = numPiastre == 6;
    // Front row, then rear row: left, centre, right.
    d.visibili = {sinistra, centro, destra, sinistra, centro, destra};
    const int w = std::max(larghezzaIniziale, 0) / 3;
    d.larghezzaPannello = w;
    if (numPiastre == 2)
        d.larghezza = w + 2;
    else if (numPiastre == 4)
        d.larghezza = 2 * w + 30;
    else if (numPiastre == 6)
        d.larghezza = 3 * w + 2;
    else
        d.larghezza = std::max(larghezzaIniziale, 0);
    // The columns shown share the width, the first at 1 and the last against the right edge.
    std::array<int, 3> mostrate{};
    int n = 0;
    // The front row's three flags are enough, since the rear row repeats them.
    for (int c = 0; c < 3; ++c)
        if (d.visibili[static_cast<std::size_t>(c)])
            mostrate[static_cast<std::size_t>(n++)] = c;
    // With no column shown, as on three plates, neither branch runs and the edges stay -1.
    if (n == 1) {
        d.colonna[static_cast<std::size_t>(mostrate[0])] = 1;
    } else if (n > 1) {
        // Six plates from an initial width of 300: panels 100, diagram 302, step 201 / 2 = 100, so
        // the last column starts at 200.
        const int passo = std::max(0, d.larghezza - 1 - w) / (n - 1);
        for (int i = 0; i < n; ++i)
            d.colonna[static_cast<std::size_t>(mostrate[static_cast<std::size_t>(i)])] = i == 0 ? 0 : i * passo;
    }
    return d;
}
