#pragma once
// The converter resolution of the bench boards from the model of the bench and the version
// text of its first bench board. Boards "TRU rev3", "TRU rev4" and "TRU rev5" of the
// high-resolution truck models count 65536; other "TRU rev3" and "TRU rev4" boards count
// 16384; every other board keeps the resolution it has.

#include <QString>

int numeroBitScheda(const QString& modello, const QString& versioneScheda, int attuale);
