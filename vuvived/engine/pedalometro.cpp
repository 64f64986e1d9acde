#include "engine/pedalometro.h"

#include <pthread.h>

namespace vuvived {

Pedalometro::Pedalometro()
{
    porta.state.BaudRate = 9600;
    porta.timeouts.ReadTotalTimeoutConstant = 500;
}

Pedalometro::~Pedalometro()
{
    FermaEAttendi();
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
    if (reader_.joinable())
        reader_.join();
}

bool Pedalometro::Avvia(int mode)
{
    if (!stopped_.load())
        return false;
    if (reader_.joinable())
        reader_.join();  // the previous reader has ended, or ends at its next check
    porta.ClearInterrupt();
    stopped_ = 0;
    try {
        reader_ = std::thread([this, mode] {
            pthread_setname_np(pthread_self(), "vuvived-pedali");
            if (mode == 2)
                LettoreTesto();
            else
                LettoreBinario();
        });
    } catch (const std::system_error&) {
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
    FermaEAttendi();
    return porta.Close();
}

bool Pedalometro::Leggi(int& c)
{
    return porta.ReadByte(c);
}

void Pedalometro::LettoreBinario()
{
    if (!porta.IsOpen()) {
        stopped_ = 1;
        return;
    }
    const auto value = [](const int* b) { return (b[0] & 0x0F) + (b[1] & 0x0F) * 16 + (b[2] & 0x0F) * 256; };
    int c = 0;
    while (!stopped_.load()) {
        bool start = false;
        while (!start) {
            const bool got = Leggi(c);
            if (stopped_.load())
                return;
            start = got && static_cast<uint8_t>(c) == 0x10;
        }
        if (!Leggi(c) || static_cast<uint8_t>(c) != 0x20)
            continue;
        if (!Leggi(c) || static_cast<uint8_t>(c) != 0x30)
            continue;
        int b[3];
        if (!Leggi(b[0]) || !Leggi(b[1]) || !Leggi(b[2]))
            continue;
        pedal1_ = value(b);
        if (!Leggi(b[0]) || !Leggi(b[1]) || !Leggi(b[2]))
            continue;
        pedal2_ = value(b);
    }
    stopped_ = 1;
}

void Pedalometro::Comando(const char* text)
{
    porta.WriteByte(0x02);
    porta.WriteText(text);
    porta.WriteByte(0x03);
}

void Pedalometro::LettoreTesto()
{
    if (!porta.IsOpen()) {
        pedal1_ = kNessunValore;
        pedal2_ = kNessunValore;
        stopped_ = 1;
        return;
    }
    Comando("START1");
    Comando("START2");
    bool heard1 = false;
    bool heard2 = false;
    int c = 0;
    while (!stopped_.load()) {
        bool f = false;
        while (!f) {
            const bool got = Leggi(c);
            if (stopped_.load())
                break;
            if (!got) {
                if (!heard1)
                    Comando("START1");
                if (!heard2)
                    Comando("START2");
                continue;
            }
            f = c == 'F' || c == 'f';
        }
        if (!f)
            break;
        if (!Leggi(c) || (c != '1' && c != '2'))
            continue;
        const int pedal = c - '0';
        if (!Leggi(c) || c != '=')
            continue;
        int value = 0;
        int digits = 0;
        bool stop = false;
        bool tooLong = false;
        for (;;) {
            const bool got = Leggi(c);
            if (stopped_.load()) {
                stop = true;
                break;
            }
            if (!got || c < '0' || c > '9')
                break;
            if (++digits > kMaxCifre) {
                tooLong = true;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (stop)
            break;
        if (tooLong)
            continue;
        if (pedal == 1) {
            heard1 = true;
            pedal1_ = value;
        } else {
            heard2 = true;
            pedal2_ = value;
        }
    }
    stopped_ = 1;
    porta.ClearInterrupt();  // the stop commands still go out
    Comando("STOP1");
    Comando("STOP2");
    pedal1_ = kNessunValore;
    pedal2_ = kNessunValore;
}

} // namespace vuvived
