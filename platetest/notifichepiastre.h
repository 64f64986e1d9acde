#pragma once
// The plate library's notifications to the plate test, its extrapolated forces and the
// replay of a recorded run through the library. Plain functions over plain records; the
// run (TPROVAPIASTRE) calls them from its notification handler.

#include "instruments/recordpiastre.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The log line of a notification code (1001 .. 1008); empty for any other code.
QString testoNotifica(int codice);

// A recorded run as text: the first line holds the zero offsets, every further line one
// sample. The numbers of a line start after its first "-": digits are gathered and each
// further "-" closes one number (any other character is skipped). Number i of a line is
// channel i. A line without "-" gives no numbers.
std::vector<std::vector<int>> leggiProvaRegistrata(const QByteArray& testo);

// The samples the library is given for a replay: for each of the first `n` sample lines k,
// channels 1..10 minus the zero line's, channels 2..9 times 2.5 (rounded): weights from
// channels 2, 3, 8, 9, brake forces from 4, 5, 6, 7, both pedals 100, time 10 k ms. A
// channel missing on a line counts 0. Empty when there are fewer than `n` sample lines.
std::vector<CellInfo_PstrFreniKvr> campioniProvaRegistrata(const std::vector<std::vector<int>>& righe, int n);
