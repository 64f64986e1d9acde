// Feeds arbitrary bytes to the plate engine's readers of outside input: the plate
// electronics' frame and short-reply receivers (as the line delivers them), the pedal
// meter's binary and text frames (with and without read time-outs between bytes) and the
// .pnf sample-file parser. A receiver must never store past its buffer nor read past the line;
// the parser must refuse a count that does not match the length.
//
//   linea_fuzz -runs=200000 [corpus folder]
#include "engine/campioni.h"
#include "engine/pedalometro.h"
#include "engine/vuvivedfreni.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vuvived;
    size_t pos = 0;
    const freni::Sorgente read = [&](int& c) {
        if (pos >= size)
            return false;
        c = static_cast<signed char>(data[pos++]);
        return true;
    };
    const freni::Svuota drain = [&] { pos = size; };
    size_t logged = 0;
    const freni::Registro log = [&](uint8_t) { ++logged; };
    while (pos < size) {
        freni::Trama t;
        if (freni::riceviTrama(read, drain, log, t) == freni::Esito::Ok)
            check(t.count >= 1 && t.count <= freni::kMaxData);
        check(pos <= size && logged <= size);
    }
    pos = 0;
    while (pos < size) {
        int a = 0;
        int s = 0;
        if (freni::riceviRisposta(read, drain, a, s) == freni::Esito::Ok)
            check(a >= 0 && a < 128);
    }
    for (int pausa : {0, 7}) {
        pedali::CodecBinario binario;
        pedali::CodecTesto testo;
        for (size_t i = 0; i < size; ++i) {
            if (pausa && i % pausa == 0) {
                binario.Silenzio();
                const pedali::Evento e = testo.Silenzio();
                check(e.valore >= 0 && e.valore <= 999999999);
            }
            const pedali::Evento b = binario.Byte(data[i]);
            check(b.valore >= 0 && b.valore <= 4095);
            const pedali::Evento t = testo.Byte(data[i]);
            check(t.pedale == 0 || t.pedale == 1 || t.pedale == 2);
            check(t.valore >= 0 && t.valore <= 999999999);
        }
    }
    Campioni c;
    const int m = leggiPnf(data, size, c);
    check(m < 0 || static_cast<size_t>(m) * 24 + 4 == size);
    if (m >= 0) {
        const auto back = scriviPnf(c);
        check(back.size() == size);
        for (size_t i = 0; i < size; ++i)
            check(back[i] == data[i]);
    }
    return 0;
}
