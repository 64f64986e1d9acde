// Bootloader replies and firmware images from arbitrary bytes. The first byte chooses the
// chunk size of the reply stream; the whole input is also read as an image.
#include "instruments/bootloadercodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Passes the bytes after the first to one reply receiver in pieces, then parses the same bytes as
// an image, and aborts when a result breaks a codec rule; input the codec rejects just returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Ranges from 1 to 16, so the outer loop always advances: a first byte of 37 gives 1 + 5 = 6.
    const std::size_t chunk = 1 + data[0] % 16;
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;

    bootcodec::Ricevitore r;
    for (std::size_t at = 0; at < n; at += chunk) {
        const qsizetype len = static_cast<qsizetype>(std::min(chunk, n - at));
        qsizetype pos = 0;
        while (pos < len) {
            qsizetype usati = 0;
            const auto e = r.aggiungi(bytes + at + pos, len - pos, &usati);
            // Taking no bytes would loop here forever, and taking more than offered would push pos
            // past the chunk.
            if (usati <= 0 || usati > len - pos)
                std::abort();
            pos += usati;
            if (e == bootcodec::Ricevitore::Esito::Completo && r.risposta().dati.size() > bootcodec::kMaxDatiRisposta)
                std::abort();
        }
    }

    bootcodec::Immagine im;
    // A one-byte input skips the loop above but still gets here, as an empty image.
    if (bootcodec::leggiImmagine(QByteArray(bytes, static_cast<qsizetype>(n)), im, nullptr)) {
        for (const auto& riga : im.righe) {
            if (riga.dati.isEmpty() || riga.dati.size() > bootcodec::kMaxRiga)
                std::abort();
            QByteArray unito;
            for (int p = 0; p < bootcodec::kPartiRiga; ++p)
                unito += bootcodec::parte(riga.dati, p);
            // The parts joined in index order must rebuild the row exactly, with no byte lost or
            // repeated.
            if (unito != riga.dati)
                std::abort();
        }
    }
    return 0;
}
