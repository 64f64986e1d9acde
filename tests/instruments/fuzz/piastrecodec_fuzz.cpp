// Plate-board replies from arbitrary line bytes. The first byte chooses the chunk size,
// the second the board and the command asked, so frames that span chunks and every
// reply check are exercised.
#include "instruments/piastrecodec.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t chunk = 1 + data[0] % 16;
    static const QByteArray comandi[] = {"P", "D", "B", "F", "Z1", "Z2", "V", "cB"};
    const quint8 canale = static_cast<quint8>(1 + (data[1] >> 4) % 4);
    const QByteArray& comando = comandi[data[1] % 8];
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t n = size - 2;

    piastrecodec::Assembler a;
    QList<piastrecodec::Frame> frames;
    for (std::size_t at = 0; at < n; at += chunk)
        a.feed(QByteArrayView(bytes + at, static_cast<qsizetype>(std::min(chunk, n - at))), frames);
    for (const auto& f : frames) {
        if (f.contenuto.size() > piastrecodec::kMaxContent)
            std::abort();
        const auto r = piastrecodec::analizza(f, canale, comando);
        if (r.esito == piastrecodec::Esito::Ok && comando == "P" && f.contenuto.size() != piastrecodec::kLunghezzaRispostaP)
            std::abort();
        // An accepted reply starts with the board's address, except the two-byte status
        // reply that starts with the ACK or NAK itself.
        const bool statoPrima = f.contenuto.size() == 2
            && (static_cast<quint8>(f.contenuto[0]) == piastrecodec::kAck
                || static_cast<quint8>(f.contenuto[0]) == piastrecodec::kNak);
        if (r.esito == piastrecodec::Esito::Ok && !f.contenuto.isEmpty() && !statoPrima
            && static_cast<quint8>(f.contenuto[0]) != canale + piastrecodec::kAddressBit)
            std::abort();
    }
    const int v = piastrecodec::adcToMassa(QByteArrayView(bytes, static_cast<qsizetype>(std::min<std::size_t>(n, 3))));
    if (n >= 3 && piastrecodec::adcToMassa(piastrecodec::massaToAdc(v)) != v)
        std::abort();
    return 0;
}
