// libFuzzer target for the controller-board reply decoder: arbitrary bytes, cut into
// arbitrary chunks, decoded for an arbitrary last letter and block sizes, both through the
// codec alone and through TconnectScheda::analizzaRisposta.
//
// Input: byte 0 letter, byte 1 block sizes, byte 2 chunk length, then the line's bytes.

#include "instruments/connectscheda.h"
#include "instruments/schedacodec.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
TconnectScheda* client()
{
    static QTemporaryDir home;
    static bool once = [] {
        qputenv("TARVISK_HOME", home.path().toLocal8Bit());
        return true;
    }();
    (void)once;
    static std::unique_ptr<TconnectScheda> c = [] {
        auto p = std::make_unique<TconnectScheda>();
        p->logFlag = false;
        return p;
    }();
    return c.get();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const char letters[] = "RPVJvLCGFAUOTDSsYHfIXMNKEBQ";
    const char letter = letters[data[0] % (sizeof letters - 1)];
    const int sizes[] = {0, 1, 4, 399, 799, 5000, 5001, -3};
    const schedacodec::BlockSizes bs{sizes[data[1] % 8], sizes[(data[1] >> 3) % 8]};
    const size_t chunk = 1 + data[2] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const size_t n = size - 3;

    // The codec alone.
    schedacodec::FrameAssembler a;
    schedacodec::ReplyFields fields;
    std::vector<qint32> samples(5000);
    for (size_t i = 0; i < n; ++i) {
        if (a.push(static_cast<uint8_t>(bytes[i])) != schedacodec::FrameAssembler::Event::Closed)
            continue;
        const QByteArray& p = a.packet();
        if (schedacodec::checkPacket(letter, p, bs).check == schedacodec::PacketCheck::Valid)
            schedacodec::decodeReply(letter, reinterpret_cast<const quint8*>(p.constData()), p.size() - 1, bs, fields,
                                     samples);
        // Decoding whatever closed, checked or not, must stay inside the packet too.
        schedacodec::decodeReply(letter, reinterpret_cast<const quint8*>(p.constData()), p.size(), bs, fields, samples);
    }

    // The client, in chunks.
    TconnectScheda* c = client();
    c->comando = QString(QLatin1Char(letter));
    c->numeroCampioni = bs.numeroCampioni;
    c->numValoriMAX = bs.numValoriMAX;
    for (size_t i = 0; i < n; i += chunk)
        c->analizzaRisposta(bytes + i, static_cast<qsizetype>(std::min(chunk, n - i)));
    return 0;
}
