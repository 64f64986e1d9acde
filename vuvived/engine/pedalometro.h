#pragma once
// The pedal-force meter on a port of its own, read by a thread that keeps the latest
// force of each pedal.
//
// Binary frame (meter to library), 9 bytes: 0x10 0x20 0x30, three bytes of pedal 1, three
// of pedal 2; the low nibbles count: value = n0 + 16 n1 + 256 n2 (0..4095).
// Text protocol: library to meter STX "START1" | "START2" | "STOP1" | "STOP2" ETX; meter
// to library 'F' or 'f', '1' or '2', '=', decimal digits, any byte that is not a digit.

#include "engine/serialcom.h"
#include "framework/bkoperation.h"

#include <atomic>
#include <cstdint>

namespace vuvived {

namespace pedali {

// What one byte (or one read time-out) made of the meter's frames.
struct Evento {
    int pedale = 0;  // 1 or 2 when a value is complete, else 0
    int valore = 0;
    bool silenzio = false;  // text: a time-out while waiting for a frame
};

// The binary frames, one byte at a time. A time-out breaks a frame being received.
class CodecBinario {
public:
    Evento Byte(uint8_t b);
    void Silenzio() { stato_ = 0; }

private:
    int stato_ = 0;  // 0 wait 0x10, 1 wait 0x20, 2 wait 0x30, 3..5 pedal 1, 6..8 pedal 2
    int nibble_[3] = {};
};

// The text frames "F<n>=<digits><end>", one byte at a time. A time-out ends a number; a
// number of more than kMaxCifre digits drops the frame.
class CodecTesto {
public:
    static constexpr int kMaxCifre = 9;
    Evento Byte(uint8_t b);
    Evento Silenzio();

private:
    int stato_ = 0;  // 0 wait 'F', 1 pedal digit, 2 '=', 3 number
    int pedale_ = 0;
    int valore_ = 0;
    int cifre_ = 0;
};

} // namespace pedali

class Pedalometro {
public:
    static constexpr int kNessunValore = -10000;

    Pedalometro();
    ~Pedalometro();
    Pedalometro(const Pedalometro&) = delete;
    Pedalometro& operator=(const Pedalometro&) = delete;

    SerialCom porta;

    // Starts the reader; false when one runs, or after the error box of a thread the
    // system did not start.
    bool Avvia(int mode);
    bool ApriEAvvia(int mode);
    bool Apri(int port);
    bool Chiudi();
    // Asks the reader to stop (it notices within one read time-out).
    void Ferma();
    // Ferma, then waits for the reader to end.
    void FermaEAttendi();

    bool Fermo() const { return stopped_.load(); }
    int Pedale1() const { return pedal1_.load(); }
    int Pedale2() const { return pedal2_.load(); }

    // The readers, run by the reader thread with the arguments 0, 0, 0.
    int LettoreBinario(int, int, int);
    int LettoreTesto(int, int, int);

private:
    void Comando(const char* text);
    bool Leggi(int& c);

    std::atomic<uint8_t> stopped_{1};

public:
    // The reading thread: the last one started.
    BKOperation<Pedalometro> reader{this, &Pedalometro::Ferma, "vuvived-pedali"};

private:
    std::atomic<int32_t> pedal1_{kNessunValore};
    std::atomic<int32_t> pedal2_{kNessunValore};
};

} // namespace vuvived
