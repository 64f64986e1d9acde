#include "engine/pedalometro.h"

namespace vuvived {

Pedalometro::Pedalometro()
{
    porta.state.BaudRate = 9600;
    porta.timeouts.ReadTotalTimeoutConstant = 500;
}

Pedalometro::~Pedalometro()
{
    // Stopped, the reader ended (Kill, in its safe form, when it still runs), then the
    // port closed: a descriptor is not closed under a thread that reads it.
    Ferma();
    reader.KillSeAttivo(0);
    porta.Close();
}

void Pedalometro::Ferma()
{
    stopped_ = 1;
    porta.Interrupt();
}

void Pedalometro::FermaEAttendi()
{
    Ferma();
    reader.AttendiFine();
}

bool Pedalometro::Avvia(int mode)
{
    if (!stopped_.load())
        return false;
    reader.AttendiFine();  // the previous reader has ended, or ends at its next check
    porta.ClearInterrupt();
    stopped_ = 0;
    if (!reader.Avvia(mode == 2 ? &Pedalometro::LettoreTesto : &Pedalometro::LettoreBinario, 0, 0, 0)) {
        // StartTread has shown why; no reader runs.
        stopped_ = 1;
        return false;
    }
    return true;
}

bool Pedalometro::ApriEAvvia(int mode)
{
    return porta.Open() && Avvia(mode);
}

bool Pedalometro::Apri(int port)
{
    return porta.Open(port);
}

bool Pedalometro::Chiudi()
{
    // The reader is waited for (at most one read time-out) before the port closes: a
    // descriptor closed under a thread that reads it may be reused by another file, and a
    // text-mode reader still sends its STOP1 and STOP2 on the open line.
    FermaEAttendi();
    return porta.Close();
}

bool Pedalometro::Leggi(int& c)
{
    return porta.ReadByte(c);
}

int Pedalometro::LettoreBinario(int, int, int)
{
    if (!porta.IsOpen()) {
        stopped_ = 1;
        return 0;
    }
    pedali::CodecBinario codec;
    int c = 0;
    while (!stopped_.load()) {
        const bool got = Leggi(c);
        if (stopped_.load())
            return 0;
        const pedali::Evento e = got ? codec.Byte(static_cast<uint8_t>(c)) : (codec.Silenzio(), pedali::Evento{});
        if (e.pedale == 1)
            pedal1_ = e.valore;
        else if (e.pedale == 2)
            pedal2_ = e.valore;
    }
    stopped_ = 1;
    return 0;
}

void Pedalometro::Comando(const char* text)
{
    porta.WriteByte(0x02);
    porta.WriteText(text);
    porta.WriteByte(0x03);
}

int Pedalometro::LettoreTesto(int, int, int)
{
    if (!porta.IsOpen()) {
        pedal1_ = kNessunValore;
        pedal2_ = kNessunValore;
        stopped_ = 1;
        return 0;
    }
    Comando("START1");
    Comando("START2");
    bool heard1 = false;
    bool heard2 = false;
    pedali::CodecTesto codec;
    int c = 0;
    while (!stopped_.load()) {
        const bool got = Leggi(c);
        if (stopped_.load())
            break;  // a number being read is not stored
        const pedali::Evento e = got ? codec.Byte(static_cast<uint8_t>(c)) : codec.Silenzio();
        if (e.silenzio) {
            // A silent meter is asked again until each pedal has answered once.
            if (!heard1)
                Comando("START1");
            if (!heard2)
                Comando("START2");
        }
        if (e.pedale == 1) {
            heard1 = true;
            pedal1_ = e.valore;
        } else if (e.pedale == 2) {
            heard2 = true;
            pedal2_ = e.valore;
        }
    }
    stopped_ = 1;
    porta.ClearInterrupt();  // the stop commands still go out
    Comando("STOP1");
    Comando("STOP2");
    pedal1_ = kNessunValore;
    pedal2_ = kNessunValore;
    return 0;
}

namespace pedali {

Evento CodecBinario::Byte(uint8_t b)
{
    Evento e;
    switch (stato_) {
    case 0: stato_ = b == 0x10 ? 1 : 0; break;
    case 1: stato_ = b == 0x20 ? 2 : 0; break;  // a wrong byte is consumed: look for the next 0x10
    case 2: stato_ = b == 0x30 ? 3 : 0; break;
    default:
        nibble_[(stato_ - 3) % 3] = b & 0x0F;
        if (stato_ == 5 || stato_ == 8) {
            e.pedale = stato_ == 5 ? 1 : 2;
            e.valore = nibble_[0] + nibble_[1] * 16 + nibble_[2] * 256;
        }
        stato_ = stato_ == 8 ? 0 : stato_ + 1;
        break;
    }
    return e;
}

Evento CodecTesto::Byte(uint8_t b)
{
    Evento e;
    switch (stato_) {
    case 0:
        if (b == 'F' || b == 'f')
            stato_ = 1;
        break;
    case 1:
        stato_ = (b == '1' || b == '2') ? 2 : 0;
        pedale_ = b - '0';
        break;
    case 2:
        stato_ = b == '=' ? 3 : 0;
        valore_ = 0;
        cifre_ = 0;
        break;
    default:
        if (b >= '0' && b <= '9') {
            if (++cifre_ > kMaxCifre) {
                stato_ = 0;  // too long: the frame is dropped
                break;
            }
            valore_ = valore_ * 10 + (b - '0');
            break;
        }
        e.pedale = pedale_;  // the byte that ends the number is consumed
        e.valore = valore_;
        stato_ = 0;
        break;
    }
    return e;
}

Evento CodecTesto::Silenzio()
{
    Evento e;
    if (stato_ == 0) {
        e.silenzio = true;
    } else if (stato_ == 3) {
        e.pedale = pedale_;  // a time-out ends the number
        e.valore = valore_;
    }
    stato_ = 0;
    return e;
}

} // namespace pedali

} // namespace vuvived
