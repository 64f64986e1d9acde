#pragma once
// The plate electronics: four measuring cells (addresses 1 to 4) on one line.
//
// Frame, both directions:
//   STX 0x02 | address byte | data bytes ... | checksum | ETX 0x03
// A command's address byte is the cell address | 0x80. The checksum is the exclusive or
// of the address byte as sent and every data byte; it is sent unchanged even when it is
// 0x02 or 0x03. A reply's address and data are read & 0x7F; the checksum test uses the
// bytes as received. Short reply: STX, address, status (6 = ACK), checksum, ETX.
//
// Reply of 'P' (six data bytes b0..b5): weight = (b1 << 8) | ((b0 << 3) & 0xFF) | b2,
// negated when b0 & 0x40; brake the same from b3..b5.
//
// The codec (ProtocolloFreni) touches no port; VuvivedFreni is the session on a SerialCom.

#include "engine/serialcom.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vuvived {

namespace freni {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t ACK = 6;
constexpr int kMaxData = 1024;  // data bytes a reply may carry (checksum included)

// The bytes of one command frame.
std::vector<uint8_t> trama(int address, const uint8_t* data, int count);
// Three-byte value code of K1 and K2 (two's complement of v).
std::array<uint8_t, 3> codiceValore(int v);
// Weight and brake from the six data bytes of a 'P' reply.
void decodificaCella(const uint8_t* b, int16_t& peso, int16_t& freno);

// Why a receive failed.
enum class Esito { Ok, Silenzio, SenzaStx, Troncata, Checksum, Lunga, FineEtx };

// Where the receiver takes its bytes: false on a read time-out.
using Sorgente = std::function<bool(int&)>;
// Discards bytes until a read times out, or the drain limit passes.
using Svuota = std::function<void()>;
// Logs one received byte.
using Registro = std::function<void(uint8_t)>;

struct Trama {
    int address = 0;
    int count = 0;
    std::array<uint8_t, kMaxData + 1> data{};
};

// Receives one frame (the algorithm of the line: two bytes at least after the address,
// ended by ETX when the running exclusive or is not 3).
Esito riceviTrama(const Sorgente& read, const Svuota& drain, const Registro& log, Trama& out);
// Receives one short reply.
Esito riceviRisposta(const Sorgente& read, const Svuota& drain, int& address, int& status);

} // namespace freni

class VuvivedFreni {
public:
    VuvivedFreni();

    SerialCom porta;

    bool LeggiCella(int address, int16_t& peso, int16_t& freno);
    bool Azzera(int address);
    bool LeggiVersione(int address, std::string& text);
    bool LeggiIdentificazione(int address, std::string& version, int& f1, int& f2, int& f3, int& m1, int& m2,
                              int& m3, int& d, int& b);
    bool Configura(int address);
    bool InviaC(int address, int value);
    bool InviaK1(int address, int value);
    bool InviaK2(int address, int value);
    bool InviaZ1(int address);
    bool InviaZ2(int address);

    bool InviaTrama(int address, const uint8_t* data, int count);
    bool InviaComando(int address, uint8_t c) { return InviaTrama(address, &c, 1); }
    bool RiceviTrama(freni::Trama& out, bool logging = false);
    bool RiceviRisposta(int& address, int& status);
    bool Interroga(int address, const uint8_t* data, int count, int expected, freni::Trama& reply);

    // Raw receive log.
    bool IniziaLog();
    bool SalvaLog(const std::string& name);
    void SetLogging(bool on) { logging_ = on; }
    const std::vector<uint8_t>& Log() const { return log_; }

    // Longest drain of a line that never falls silent, ms.
    static constexpr int kMaxDrainMs = 2000;

private:
    bool Risposta(int address, const uint8_t* data, int count, bool testWrite);
    void Drain();
    freni::Sorgente source();

    bool logging_ = false;
    std::vector<uint8_t> log_;
};

} // namespace vuvived
