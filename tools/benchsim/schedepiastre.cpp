/*
 * Plays the boards' side of a request and reply protocol and can spoil the replies on purpose.
 * Received bytes are collected into a request, `dispatch()` checks it, finds the plate by its
 * current address and prepares the data, and `reply()` applies the plate's fault and schedules the
 * bytes. Addresses, faults, zeroing counts and own values sit in arrays indexed by plate number
 * minus one. The request log serves the counting queries. Separately, `passaggio()` fills a
 * scenario with the weight and brake curves of a car crossing the plates, which the P command then
 * reads.
 */
#include "benchsim/schedepiastre.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace benchsim {

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

// The substitution keeps the checksum from being taken for a frame delimiter: bytes 0x81 and 0x82
// XOR to 0x03, which is sent as '3'.
char sumByte(const QByteArray& bytes)
{
    quint8 x = 0;
    for (const char b : bytes)
        x = static_cast<quint8>(x ^ static_cast<quint8>(b));
    if (x == 0x02)
        x = '2';
    else if (x == 0x03)
        x = '3';
    return static_cast<char>(x);
}

} // namespace

PlateBoards::PlateBoards(int boards, QObject* parent) : SerialDevice(kBaudRate, parent)
{
    // Boards beyond the requested number get address 0, which `dispatch()` never matches.
    for (int k = 0; k < 4; ++k)
        m_address[static_cast<std::size_t>(k)] = k < boards ? k + 1 : 0;
}

void PlateBoards::setValues(int plate, int peso, int freno)
{
    // Plates count from 1; `at()` throws for a plate outside 1 to 4.
    m_peso.at(static_cast<std::size_t>(plate - 1)) = peso;
    m_freno.at(static_cast<std::size_t>(plate - 1)) = freno;
}

void PlateBoards::setDigits(char divisione, char diviso10, const QByteArray& filtro)
{
    m_divisione = divisione;
    m_diviso10 = diviso10;
    m_filtro = filtro;
}

int PlateBoards::requestsFor(int address, const QByteArray& comando) const
{
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const RichiestaPiastra& r) {
        return r.address == address && r.comando == comando;
    }));
}

// The channel is the digit of the command, so Z1 counts under 1 and Z2 under 2, while index 0
// stays zero.
int PlateBoards::zeroings(int plate, int channel) const
{
    return m_zeri.at(static_cast<std::size_t>(plate - 1)).at(static_cast<std::size_t>(channel));
}

QByteArray PlateBoards::codice(int value)
{
    // The code has room for 20 bits, so larger magnitudes are held at 1048575. For example 1000 is
    // 0x3E8: middle 0x03, low 0xE8, whose bit 7 moves into the first byte as 0x10. The result is
    // 10 83 E8, and -1000 gives 50 83 E8.
    const int m = std::min(std::abs(value), (1 << 20) - 1);
    const int middle = (m >> 8) & 0xFF;
    const int low = m & 0xFF;
    int b0 = (m >> 16) & 0x0F;
    if (value < 0)
        b0 |= 0x40;
    if (middle & 0x80)
        b0 |= 0x20;
    if (low & 0x80)
        b0 |= 0x10;
    QByteArray out;
    out.append(static_cast<char>(b0));
    out.append(static_cast<char>(middle | 0x80));
    out.append(static_cast<char>(low | 0x80));
    return out;
}

QByteArray PlateBoards::replyFrame(int address, const QByteArray& data, bool damageChecksum)
{
    QByteArray body;
    body.append(static_cast<char>(address + 0x80));
    body.append(data);
    char sum = sumByte(body);
    // XOR with a nonzero constant changes the byte whatever it was, so the damaged checksum
    // differs from the right one.
    if (damageChecksum)
        sum = static_cast<char>(sum ^ 0x5A);
    QByteArray out;
    out.append(STX);
    out.append(body);
    out.append(sum);
    out.append(ETX);
    return out;
}

void PlateBoards::receive(const QByteArray& bytes)
{
    // The boards wait for a whole request; the checksum byte may itself be anything but
    // 02 and 03, so a request ends at the first 03.
    for (const char b : bytes) {
        // The open flag and the buffer outlive the call, so a request may arrive split over
        // several calls. Bytes outside a request are dropped.
        if (!m_open) {
            if (b == STX) {
                m_open = true;
                m_buffer.clear();
            }
            continue;
        }
        if (b == ETX) {
            m_open = false;
            dispatch(m_buffer);
            continue;
        }
        // A request without an end cannot grow the buffer past 64 bytes; the surplus is dropped
        // until the next ETX.
        if (m_buffer.size() < 64)
            m_buffer.append(b);
    }
}

void PlateBoards::dispatch(const QByteArray& body)
{
    // The shortest request has an address, one command character and a checksum.
    if (body.size() < 3)
        return;
    const QByteArray corpo = body.left(body.size() - 1);
    if (sumByte(corpo) != body.back())
        return;   // a damaged request gets no reply
    // The cast to unsigned comes first because `char` may be signed: 0x81 must give 1.
    const int address = static_cast<quint8>(corpo[0]) - 0x80;
    const QByteArray comando = corpo.mid(1);
    // Requests to addresses no board holds are logged as well; damaged ones are not.
    m_requests.append({platform::clock().nowMs(), address, comando});
    // If two plates share an address, the higher plate number answers, because the loop does not
    // stop at the first match.
    int plate = 0;
    for (int k = 0; k < 4; ++k)
        if (m_address[static_cast<std::size_t>(k)] == address && address > 0)
            plate = k + 1;
    if (plate == 0)
        return;
    const auto i = static_cast<std::size_t>(plate - 1);
    const bool rifiuto = m_guasto[i].tipo == GuastoPiastra::Tipo::Rifiuto;

    QByteArray data;
    bool breve = false;
    const char c0 = comando.isEmpty() ? 0 : comando[0];
    if (comando == "P") {
        // A curve in the scenario wins over the board's own value and is rounded to the nearest
        // integer.
        const auto valore = [&](const QString& name, int own) {
            return scenario().has(name) ? static_cast<int>(std::lround(scenario().value(name))) : own;
        };
        data = codice(valore(quantity::pesoPiastra(plate), m_peso[i]))
               + codice(valore(quantity::frenoPiastra(plate), m_freno[i]));
    } else if (comando == "D") {
        data.append(m_divisione);
    } else if (comando == "B") {
        data.append(m_diviso10);
    } else if (comando == "F") {
        data = m_filtro;
    } else {
        if (comando == "Z1" || comando == "Z2") {
            if (!rifiuto)
                ++m_zeri[i][static_cast<std::size_t>(comando[1] - '0')];
        }
        data.append(rifiuto ? NAK : ACK);
        // Marks a one-byte status reply, the kind that the `Corta` and `statoPrimo` faults alter.
        breve = true;
    }
    reply(plate, data, breve);
    // A new address holds from the next request on: the reply still carries the old one.
    // The new address comes as address + 64, or as address + 128 (the frame's address byte).
    if (c0 == 'c' && comando.size() == 2 && !rifiuto) {
        // Address 2 may come as 66 (2 + 64) or as 130 (2 + 128); the range of the byte tells
        // which.
        const int codice = static_cast<quint8>(comando[1]);
        m_address[i] = codice >= 128 ? codice - 128 : codice - 64;
    }
}

void PlateBoards::reply(int plate, const QByteArray& data, bool breve)
{
    const auto i = static_cast<std::size_t>(plate - 1);
    // Works on a copy, so a fault that is used up or not yet due can be blanked for this reply
    // while the stored one stays. With `volte` at 2, two replies are spoiled and later ones are
    // normal; a negative count is never reduced.
    GuastoPiastra g = m_guasto[i];
    if (g.volte == 0 || (g.daMs >= 0 && platform::clock().nowMs() < g.daMs))
        g = {};
    else if (g.volte > 0)
        --m_guasto[i].volte;
    const int address = m_address[i];

    QByteArray frame;
    // The checksum here covers the status alone, and XOR over one byte is that byte: an ACK goes
    // out as 02 06 06 03.
    if (g.statoPrimo && breve && g.tipo != GuastoPiastra::Tipo::Silenzio) {
        frame.append(STX);
        frame.append(data);
        frame.append(sumByte(data));
        frame.append(ETX);
        scheduler().after(m_replyDelayMs, [this, frame] { send(frame); });
        return;
    }
    switch (g.tipo) {
    case GuastoPiastra::Tipo::Silenzio:
        return;
    case GuastoPiastra::Tipo::AltraScheda:
        // Always another address within 1 to 4: 1 becomes 2, and 4 becomes 1.
        frame = replyFrame(address % 4 + 1, data);
        break;
    case GuastoPiastra::Tipo::Checksum:
        frame = replyFrame(address, data, true);
        break;
    case GuastoPiastra::Tipo::Rumore:
        frame = QByteArray("\x81\x55\x10\x7F\x03\x03", 6);
        break;
    case GuastoPiastra::Tipo::SenzaEtx:
        frame.append(STX);
        frame.append(QByteArray(40, '\x41'));
        break;
    case GuastoPiastra::Tipo::Corta:
        // Only status replies are shortened; the others go out whole.
        if (breve) {
            frame.append(STX);
            frame.append(static_cast<char>(address + 0x80));
            frame.append(data);
            frame.append(ETX);
            break;
        }
        frame = replyFrame(address, data);
        break;
    // Split and refused replies also get an ordinary frame here; splitting follows below, and the
    // refusal is already in the data.
    default:
        frame = replyFrame(address, data);
        break;
    }
    if (g.tipo == GuastoPiastra::Tipo::Spezzata) {
        // At least one byte per piece, or the loop would not advance.
        const int pezzo = std::max(1, g.pezzo);
        qint64 at = m_replyDelayMs;
        // A P reply has 10 bytes, so pieces of 3 give 3, 3, 3 and 1. With a delay of 1 ms and a
        // pause of 20 ms they leave at 1, 21, 41 and 61 ms.
        for (qsizetype from = 0; from < frame.size(); from += pezzo) {
            const QByteArray piece = frame.mid(from, pezzo);
            scheduler().after(at, [this, piece] { send(piece); });
            at += g.pausaMs;
        }
        return;
    }
    scheduler().after(m_replyDelayMs, [this, frame] { send(frame); });
}

void PlateBoards::passaggio(Scenario& s, const Passaggio& p)
{
    // The speed must be above zero. At 12 km/h a metre takes 300 ms, so with the default distances
    // the front axle reaches the front plates at 1000 + 630 = 1630 ms and the rear axle reaches
    // the rear plates at 1000 + 750 = 1750 ms.
    const double ms_m = 3600.0 / p.kmh;   // ms per metre
    const qint64 anterioreSuRetro = p.arrivoMs;
    const auto t = [&](double metri) { return p.arrivoMs + static_cast<qint64>(std::llround(metri * ms_m)); };
    const qint64 anterioreSuFronte = t(p.distanza);
    const qint64 posterioreSuRetro = t(p.passo);
    const qint64 fine = anterioreSuFronte + p.permanenzaMs;
    // An axle's weight is shared equally by its two wheels. In the curves below, points 1 ms apart
    // make a load jump on or off a plate, where a wider gap would become a ramp.
    const int wa = p.pesoAnteriore / 2;
    const int wp = p.pesoPosteriore / 2;
    // The front wheels leave plates 3 and 4 for plates 1 and 2; the rear wheels come onto
    // plates 3 and 4 one wheelbase later. Everything leaves at the end.
    const Curve retro{{0, 0},
                      {anterioreSuRetro - 1, 0},
                      {anterioreSuRetro, wa},
                      {std::min(anterioreSuFronte, posterioreSuRetro) - 1, wa},
                      {std::min(anterioreSuFronte, posterioreSuRetro), 0},
                      {posterioreSuRetro - 1, 0},
                      {posterioreSuRetro, wp},
                      {fine, wp},
                      {fine + 1, 0}};
    // With the defaults braking starts at 1830 ms, peaks at 2480 and ends at 3130; the front wheel
    // load rises from 4000 to 5200 N at the peak and returns.
    const qint64 inizioFrenata = anterioreSuFronte + p.inizioFrenataMs;
    const qint64 picco = inizioFrenata + p.durataFrenataMs / 2;
    const qint64 fineFrenata = inizioFrenata + p.durataFrenataMs;
    // Braking moves weight to the front axle.
    const Curve fronte{{0, 0},
                       {anterioreSuFronte - 1, 0},
                       {anterioreSuFronte, wa},
                       {inizioFrenata, wa},
                       {picco, wa * 1.3},
                       {fineFrenata, wa},
                       {fine, wa},
                       {fine + 1, 0}};
    // The last point is zero, so the force stays zero afterwards.
    const Curve freno{{0, 0}, {inizioFrenata, 0}, {picco, p.frenoMax}, {fineFrenata, 0}};
    const Curve frenoRetro{{0, 0}, {inizioFrenata, 0}, {picco, static_cast<double>(p.frenoMaxPosteriore)}, {fineFrenata, 0}};
    for (int k = 1; k <= 2; ++k) {
        s.set(quantity::pesoPiastra(k), fronte);
        s.set(quantity::frenoPiastra(k), freno);
    }
    for (int k = 3; k <= 4; ++k) {
        s.set(quantity::pesoPiastra(k), retro);
        s.set(quantity::frenoPiastra(k), frenoRetro);
    }
}

} // namespace benchsim
