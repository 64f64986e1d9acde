/*
 * Exchanges framed requests and replies with addressed cells on a serial port, one request and one
 * reply at a time. The free functions build and parse the bytes and reach the line through
 * callbacks; the class binds those callbacks to its port and builds the commands on them. A frame
 * is STX, the address with bit 7 set, the data, the XOR of address and data, then ETX. Replies
 * take one of two parsers: one for data of varying length, one for a single status byte. Raw bytes
 * of cell readings are collected between IniziaLog and SalvaLog.
 */
#include "engine/vuvivedfreni.h"

#include "framework/hfile.h"

#include <chrono>
#include <cstdio>

namespace vuvived {

namespace freni {

std::vector<uint8_t> trama(int address, const uint8_t* data, int count)
{
    std::vector<uint8_t> f;
    f.reserve(static_cast<size_t>(count) + 4);
    const auto a = static_cast<uint8_t>(address | 0x80);
    // The checksum starts from the address with its bit 7 already set; STX and ETX stay out of it.
    uint8_t x = a;
    f.push_back(STX);
    f.push_back(a);
    for (int i = 0; i < count; ++i) {
        f.push_back(data[i]);
        x ^= data[i];
    }
    f.push_back(x);
    f.push_back(ETX);
    return f;
}

// Spreads the value over three bytes that all have bit 7 set, so none can equal STX or ETX. Bit 7
// of the low byte moves to 0x10 of the first byte: 200 (0xC8) gives 90 80 C8. A negative value
// sets 0x40 and sends its two's complement bits, so -1 gives D0 FF FF.
std::array<uint8_t, 3> codiceValore(int v)
{
    const auto u = static_cast<uint32_t>(v);
    uint8_t first = 0x80;
    if (v < 0)
        first |= 0x40;
    if (u & 0x80u)
        first |= 0x10;
    return {first, static_cast<uint8_t>(((u >> 8) & 0xFF) | 0x80), static_cast<uint8_t>((u & 0x7F) | 0x80)};
}

void decodificaCella(const uint8_t* b, int16_t& peso, int16_t& freno)
{
    const auto value = [](const uint8_t* g) {
        // The bytes arrive with bit 7 stripped, so 0x10 of the first one, shifted by 3, restores
        // bit 7 of the low byte. The mask drops the sign bit 0x40, which the shift moves to 0x200.
        // 10 01 48 gives 0x1C8 = 456, and 50 01 48 gives -456.
        int v = (g[1] << 8) | ((g[0] << 3) & 0xFF) | g[2];
        if (g[0] & 0x40)
            v = -v;
        return static_cast<int16_t>(v);
    };
    peso = value(b);
    freno = value(b + 3);
}

// Leaves in out the 7-bit address and data, without the checksum. On any result but Ok, out may be
// partly filled. The log gets the bytes as received, before bit 7 is stripped.
Esito riceviTrama(const Sorgente& read, const Svuota& drain, const Registro& log, Trama& out)
{
    out.count = 0;
    int c = 0;
    if (!read(c))
        return Esito::Silenzio;
    if (static_cast<uint8_t>(c) != STX) {
        drain();
        return Esito::SenzaStx;
    }
    if (log)
        log(STX);
    if (!read(c))
        return Esito::Troncata;
    if (log)
        log(static_cast<uint8_t>(c));
    out.address = c & 0x7F;
    uint8_t x = static_cast<uint8_t>(c);
    // The shortest reply has one data byte and a checksum, so two bytes are taken before ETX is
    // looked for.
    for (int k = 0; k < 2; ++k) {
        if (!read(c))
            return Esito::Troncata;
        if (log)
            log(static_cast<uint8_t>(c));
        x ^= static_cast<uint8_t>(c);
        out.data[static_cast<size_t>(out.count++)] = static_cast<uint8_t>(c & 0x7F);
    }
    for (;;) {
        if (!read(c))
            return Esito::Troncata;
        if (log)
            log(static_cast<uint8_t>(c));
        const auto b = static_cast<uint8_t>(c);
        // With a running XOR of 3 the checksum itself is 3, the same byte as ETX. That byte is
        // then stored as the checksum, the XOR becomes 0, and the next ETX ends the frame.
        if (b == ETX && x != 3) {
            if (x != 0)
                return Esito::Checksum;
            --out.count;  // the last byte stored was the checksum
            return Esito::Ok;
        }
        // The checksum takes a place in the buffer too, so the data can be at most kMaxData - 1
        // bytes long.
        if (out.count >= kMaxData) {
            // Longer than any reply: dropped, and the rest of it drained.
            drain();
            return Esito::Lunga;
        }
        x ^= b;
        out.data[static_cast<size_t>(out.count++)] = static_cast<uint8_t>(b & 0x7F);
    }
}

// Accepts exactly five bytes: STX, address, status, their XOR, ETX. The status keeps its bit 7,
// unlike the data of riceviTrama. Both outputs are written on Ok alone.
Esito riceviRisposta(const Sorgente& read, const Svuota& drain, int& address, int& status)
{
    int c = 0;
    if (!read(c))
        return Esito::Silenzio;
    if (static_cast<uint8_t>(c) != STX) {
        drain();
        return Esito::SenzaStx;
    }
    int a = 0;
    int s = 0;
    if (!read(a) || !read(s))
        return Esito::Troncata;
    int k = 0;
    if (!read(k))
        return Esito::Troncata;
    if (static_cast<uint8_t>(k) != static_cast<uint8_t>(a ^ s)) {
        drain();
        return Esito::Checksum;
    }
    int e = 0;
    if (!read(e) || static_cast<uint8_t>(e) != ETX) {
        drain();
        return Esito::FineEtx;
    }
    address = a & 0x7F;
    status = s & 0xFF;
    return Esito::Ok;
}

} // namespace freni

VuvivedFreni::VuvivedFreni()
{
    porta.state.BaudRate = 460800;
    porta.state.Parity = ODDPARITY;
    // Milliseconds. This bounds a read on a silent line, which is how a missing reply is noticed
    // and how Drain ends.
    porta.timeouts.ReadTotalTimeoutConstant = 500;
}

freni::Sorgente VuvivedFreni::source()
{
    return [this](int& c) { return porta.ReadByte(c); };
}

// Discards bytes until a read times out. A line that never falls silent (noise, a cell
// that keeps sending) would hold the caller here for ever: the drain ends after
// kMaxDrainMs all the same.
void VuvivedFreni::Drain()
{
    const auto start = std::chrono::steady_clock::now();
    int c = 0;
    while (porta.ReadByte(c)) {  // an interrupted port ends it at once
        // Tested after a byte has arrived, so the limit can be overrun by the wait of one read.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMaxDrainMs))
            return;
    }
}

bool VuvivedFreni::InviaTrama(int address, const uint8_t* data, int count)
{
    // A request starts on an empty input: a reply that came too late for an earlier
    // request would otherwise be taken as the answer to this one.
    porta.Purge();
    const auto bytes = freni::trama(address, data, count);
    return porta.Write(bytes.data(), bytes.size());
}

bool VuvivedFreni::RiceviTrama(freni::Trama& out, bool logging)
{
    freni::Registro log;
    // Without a log in progress the callback stays empty, and the parser tests for that before
    // calling it.
    if (logging && logging_)
        log = [this](uint8_t b) { log_.push_back(b); };
    return freni::riceviTrama(source(), [this] { Drain(); }, log, out) == freni::Esito::Ok;
}

bool VuvivedFreni::RiceviRisposta(int& address, int& status)
{
    return freni::riceviRisposta(source(), [this] { Drain(); }, address, status) == freni::Esito::Ok;
}

bool VuvivedFreni::Interroga(int address, const uint8_t* data, int count, int expected, freni::Trama& reply)
{
    // The result of the write is not needed: a request that never left shows up as a missing
    // reply.
    InviaTrama(address, data, count);
    return RiceviTrama(reply) && reply.address == address && reply.count == expected;
}

bool VuvivedFreni::LeggiCella(int address, int16_t& peso, int16_t& freno)
{
    InviaComando(address, 'P');
    freni::Trama t;
    // Six data bytes are two groups of three, weight then brake. On failure peso and freno keep
    // the caller's values.
    if (!RiceviTrama(t, true) || t.count != 6 || t.address != address)
        return false;
    freni::decodificaCella(t.data.data(), peso, freno);
    return true;
}

// Two steps: Z2 is sent once the cell has acknowledged Z1. The parser strips bit 7, so an ACK
// counts with or without it.
bool VuvivedFreni::Azzera(int address)
{
    freni::Trama t;
    const uint8_t z1[2] = {'Z', '1'};
    if (!Interroga(address, z1, 2, 1, t) || t.data[0] != freni::ACK)
        return false;
    const uint8_t z2[2] = {'Z', '2'};
    return Interroga(address, z2, 2, 1, t) && t.data[0] == freni::ACK;
}

bool VuvivedFreni::LeggiVersione(int address, std::string& text)
{
    InviaComando(address, 'V');
    freni::Trama t;
    if (!RiceviTrama(t) || t.address != address)
        return false;
    text.assign(reinterpret_cast<const char*>(t.data.data()), static_cast<size_t>(t.count));
    return true;
}

// Stops at the first query that fails; the outputs read up to then are already overwritten.
bool VuvivedFreni::LeggiIdentificazione(int address, std::string& version, int& f1, int& f2, int& f3, int& m1,
                                        int& m2, int& m3, int& d, int& b)
{
    if (!LeggiVersione(address, version))
        return false;
    freni::Trama t;
    uint8_t c = 'F';
    if (!Interroga(address, &c, 1, 3, t))
        return false;
    f1 = t.data[0], f2 = t.data[1], f3 = t.data[2];
    c = 'M';
    if (!Interroga(address, &c, 1, 3, t))
        return false;
    m1 = t.data[0], m2 = t.data[1], m3 = t.data[2];
    c = 'D';
    if (!Interroga(address, &c, 1, 1, t))
        return false;
    d = t.data[0];
    c = 'B';
    if (!Interroga(address, &c, 1, 1, t))
        return false;
    b = t.data[0];
    return true;
}

bool VuvivedFreni::Risposta(int address, const uint8_t* data, int count, bool testWrite)
{
    // With testWrite a failed write returns at once instead of waiting for a reply; otherwise the
    // reply alone decides.
    if (!InviaTrama(address, data, count) && testWrite)
        return false;
    int a = 0;
    int s = 0;
    // The whole status byte must equal ACK, so one with bit 7 set is refused here.
    return RiceviRisposta(a, s) && a == address && s == freni::ACK;
}

bool VuvivedFreni::Configura(int address)
{
    const uint8_t m[6] = {'m', '0', '0', '0', 'B', '6'};
    const uint8_t f[4] = {'f', '7', 'B', '6'};
    const uint8_t d[2] = {'d', '5'};
    const uint8_t b[2] = {'b', '0'};
    // The commands go out in this order and the first refusal stops the rest; those already
    // accepted are not undone.
    return Risposta(address, m, 6, false) && Risposta(address, f, 4, false) && Risposta(address, d, 2, false) &&
           Risposta(address, b, 2, false);
}

bool VuvivedFreni::InviaC(int address, int value)
{
    // The low seven bits of value survive: 5 and 133 both send 0x85.
    const uint8_t d[2] = {'c', static_cast<uint8_t>(value | 0x80)};
    return Risposta(address, d, 2, false);
}

bool VuvivedFreni::InviaK1(int address, int value)
{
    const auto v = freni::codiceValore(value);
    const uint8_t d[5] = {'K', '1', v[0], v[1], v[2]};
    return Risposta(address, d, 5, true);
}

bool VuvivedFreni::InviaK2(int address, int value)
{
    const auto v = freni::codiceValore(value);
    const uint8_t d[5] = {'K', '2', v[0], v[1], v[2]};
    return Risposta(address, d, 5, true);
}

bool VuvivedFreni::InviaZ1(int address)
{
    const uint8_t d[2] = {'Z', '1'};
    return Risposta(address, d, 2, false);
}

bool VuvivedFreni::InviaZ2(int address)
{
    const uint8_t d[2] = {'Z', '2'};
    return Risposta(address, d, 2, false);
}

bool VuvivedFreni::IniziaLog()
{
    log_.clear();
    // Spares reallocations while cells are read; the log can still grow past it. A complete cell
    // reply adds 10 bytes.
    log_.reserve(16960);
    logging_ = true;
    return true;
}

bool VuvivedFreni::SalvaLog(const std::string& name)
{
    // Logging ends even when the file cannot be opened; the bytes then stay until a later SalvaLog
    // succeeds or IniziaLog clears them.
    logging_ = false;
    FILE* f = std::fopen(kvr::programFile(name).c_str(), "wb");
    if (!f)
        return false;
    if (!log_.empty())
        std::fwrite(log_.data(), 1, log_.size(), f);
    std::fclose(f);
    log_.clear();
    return true;
}

} // namespace vuvived
