#pragma once
// The pedal-force meter on its own serial line, opened by one rule for every test and
// service form that reads it.

class TconnectPed;

// Whether the configured pedal-force device is a meter read on the pedal port: not without
// a device (0), and not with the keypad program (2), whose readings arrive as messages.
bool pedometroSullaPorta(int TIPOPEDOMETRO);

// The meter's line at 9600 baud on "\\.\COM" + `NUMPORTAPED`, in its binary frames, set and
// connected when the configured device is read on that port (pedometroSullaPorta); true
// when it was (whether the port opened or not), false when the line was left alone.
bool connettiPedometro(TconnectPed* pedometro, int TIPOPEDOMETRO, int NUMPORTAPED);
