#include "provacomune/pedometro.h"

#include "instruments/connectped.h"

#include <QString>

bool pedometroSullaPorta(int TIPOPEDOMETRO)
{
    // Mends lost data: with no pedal-force device installed (0) the configured pedal port is
    // a number left over from an earlier set-up, possibly the line of another device of the
    // bench; opened as the meter's, that line is taken from its device (it opens a line for
    // one reader only), whose readings are then lost.
    return TIPOPEDOMETRO != 0 && TIPOPEDOMETRO != 2;
}

bool connettiPedometro(TconnectPed* pedometro, int TIPOPEDOMETRO, int NUMPORTAPED)
{
    if (!pedometro || !pedometroSullaPorta(TIPOPEDOMETRO))
        return false;
    pedometro->settaComPedalometro(9600, QStringLiteral("\\\\.\\COM") + QString::number(NUMPORTAPED));
    pedometro->pedometroBinario = true;
    pedometro->connettiSerialePedalometro();
    return true;
}
