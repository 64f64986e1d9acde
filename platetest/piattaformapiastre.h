#pragma once
// The plate diagram of the plate test's start panel: which plate panels a bench shows, where
// each plate sits, and the diagram's width. Each plate panel holds two shapes, the plate's
// weight channel (2k - 1, "P.k") and its brake channel (2k, "F.k"), each coloured by its own
// channel as the boards deliver.
//
// Panels, front row then rear row, left to right: PLPANTSX, PLPANTCX, PLPANTDX (plates 1,
// 5, 2) and PLPPOSSX, PLPPOSCX, PLPPOSDX (plates 3, 6, 4).

#include <array>
#include <cstddef>

constexpr std::size_t kPannelliPiattaforma = 6;

// The plate of each panel, in the order above.
constexpr std::array<int, kPannelliPiattaforma> kPiastraDelPannello{1, 5, 2, 3, 6, 4};

struct TDISPOSIZIONEPIATTAFORMA {
    // Panels shown, in the order above.
    std::array<bool, kPannelliPiattaforma> visibili{};
    // Every panel's width (a third of the diagram's initial width) and the diagram's width:
    // one panel plus 2 (two plates, one column), two panels plus 30 (four plates), three
    // panels plus 2 (six plates); the initial width on any other bench.
    int larghezzaPannello = 0;
    int larghezza = 0;
    // The left edge of each column (left, centre, right) inside the diagram; -1 for a
    // column not shown.
    std::array<int, 3> colonna{-1, -1, -1};
};

// The diagram of a bench of `numPiastre` plates laid out when the data of channel `canale`
// arrive on a diagram not on show, from its initial width `larghezzaIniziale`. The left
// panels are shown on more than three plates, and on two plates for channels 1, 2, 5, 6; the
// right ones on more than three plates, and on two plates for channels 3, 4, 7, 8; the
// centre ones on six plates.
TDISPOSIZIONEPIATTAFORMA disposizionePiattaforma(int numPiastre, int canale, int larghezzaIniziale);
