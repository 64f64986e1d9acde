#pragma once
// The two brand logos (the maker's ORVANE and the alternate brand's BRENVIK): drawn by the
// program, a brake disc beside the brand's name in its colour, on a transparent ground.
// The main form shows them and the printed reports carry the same pictures, so the
// drawing lives here, below both.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

// The logo of `marca` ("ORVANE" or "BRENVIK"), `altezza` pixels high.
QImage immagineLogo(const QString& marca, int altezza = 56);
// The same as a pixmap, for a label on screen.
QPixmap disegnaLogo(const QString& marca, int altezza = 56);

// Its colour: the maker's blue (the menu buttons' colour), the other brand's red.
QColor coloreLogo(const QString& marca);

// Pixel height of a logo on a printed report: its box is 10 to 20 mm high, so this is
// sharp on any printer.
constexpr int kAltezzaLogoPx = 240;
