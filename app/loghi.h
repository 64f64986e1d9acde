#pragma once
// The two brand logos of the main form (LOGOORVANE, LOGOBRENVIK): drawn by the program, a
// brake disc beside the brand's name in its colour, on a transparent ground.

#include <QPixmap>
#include <QString>

// The logo of `marca` ("ORVANE" or "BRENVIK"), `altezza` pixels high.
QPixmap disegnaLogo(const QString& marca, int altezza = 56);
