/*
 * Formats numbers for the trace lines through QString::number, which ignores the locale and writes
 * a decimal point.
 */
#include "provacomune/traccia.h"

#include <QLocale>

#include <cmath>

QString testoIntero(double x)
{
    return QString::number(x, 'f', 0);
}

QString testoDecimali(double x, int decimali)
{
    return QString::number(x, 'f', decimali);
}

QString testoBreve(double x)
{
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}
