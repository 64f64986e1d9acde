/*
 * Answers serial command frames as four measuring cells, with faults that can be set per cell.
 * receive() collects bytes until a frame is whole, command() chooses the data for its letter, and
 * reply() frames them and applies the faults before sending. Delayed halves and repeated noise
 * bursts go out from timers, so they need a running event loop.
 */
#include "benchsim/plateelectronics.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace benchsim {

namespace {
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
} // namespace

PlateElectronics::PlateElectronics(QObject* parent) : SerialDevice(0, parent)
{
    m_clock.start();
}

void PlateElectronics::setCell(int cell, int weight, int brake)
{
    m_values[static_cast<size_t>(index(cell))] = {weight, brake};
}

// Restarts the time passed to the profile. An empty profile brings 'P' back to the values from
// setCell().
void PlateElectronics::setProfile(Profile profile)
{
    m_profile = std::move(profile);
    m_clock.start();
}

int PlateElectronics::requests(char letter) const
{
    return static_cast<int>(std::count(m_letters.begin(), m_letters.end(), letter));
}

QByteArray PlateElectronics::frame(int address, const QByteArray& data)
{
    QByteArray f;
    const char a = static_cast<char>(address | 0x80);
    char x = a;
    f.append(kStx);
    f.append(a);
    for (char c : data) {
        f.append(c);
        x = static_cast<char>(x ^ c);
    }
    f.append(x);
    f.append(kEtx);
    return f;
}

// -200 has magnitude 0xC8, so its three bytes are D0 (sign and bit 7 in the flags), 80 and C8. The
// limit of 32767 keeps the high byte within seven bits, clear of the marker bit.
QByteArray PlateElectronics::cellData(int weight, int brake)
{
    QByteArray d;
    for (int v : {weight, brake}) {
        const int m = std::min(std::abs(v), 32767);
        char flags = static_cast<char>(0x80);
        if (v < 0)
            flags = static_cast<char>(flags | 0x40);
        if (m & 0x80)
            flags = static_cast<char>(flags | 0x10);
        d.append(flags);
        d.append(static_cast<char>(0x80 | (m >> 8)));
        d.append(static_cast<char>(0x80 | (m & 0x7F)));
    }
    return d;
}

void PlateElectronics::receive(const QByteArray& bytes)
{
    m_pending.append(bytes);
    for (;;) {
        const qsizetype start = m_pending.indexOf(kStx);
        if (start < 0) {
            m_pending.clear();
            return;
        }
        m_pending.remove(0, start);
        // Find the end: an ETX while the running exclusive or is not 3.
        char x = 0;
        qsizetype end = -1;
        // x takes in the bytes from the address on, so it is 0 after an intact checksum. The
        // shortest frame, such as 02 81 50 D1 03 for 'P' to cell 1, has its ETX at index 4; an
        // earlier 03 is not taken as the end.
        for (qsizetype i = 1; i < m_pending.size(); ++i) {
            const char c = m_pending[i];
            if (i >= 4 && c == kEtx && x != 3) {
                end = i;
                break;
            }
            x = static_cast<char>(x ^ c);
        }
        if (end < 0)
            return;  // the rest of the frame is still on its way
        const QByteArray f = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        if (x != 0)
            continue;  // bad checksum: no reply
        const int address = f[1] & 0x7F;
        command(address, f.mid(2, f.size() - 4));
    }
}

void PlateElectronics::command(int address, const QByteArray& data)
{
    if (address < 1 || address > 4 || data.isEmpty())
        return;
    const char letter = data[0];
    // Logged before the faults are looked at, so requests() also counts commands that get no
    // reply.
    m_letters.append(letter);
    const CellFault& f = fault(address);
    switch (letter) {
    case 'P': {
        auto [w, b] = m_values[static_cast<size_t>(index(address))];
        if (m_profile)
            std::tie(w, b) = m_profile(address, m_clock.elapsed());
        QByteArray d = cellData(w, b);
        // A shortened reply keeps at least one byte, even with dataCount 0; a longer one is filled
        // up with 0x80.
        if (f.dataCount < 6)
            d.truncate(std::max(f.dataCount, 1));
        while (d.size() < f.dataCount)
            d.append(static_cast<char>(0x80));
        reply(address, d);
        return;
    }
    case 'Z':
        if (data.size() >= 2 && data[1] == '2' && f.noZ2)
            return;
        if (data.size() >= 2 && data[1] == '2')
            ++m_zeroings[static_cast<size_t>(index(address))];
        reply(address, QByteArray(1, 6));
        return;
    case 'V':
        reply(address, QByteArray("PIASTRA 2.3"));
        return;
    case 'F':
    case 'M':
        reply(address, QByteArray("\x81\x82\x83", 3));
        return;
    case 'D':
    case 'B':
        reply(address, QByteArray(1, static_cast<char>(0x85)));
        return;
    default:
        reply(address, QByteArray(1, 6));
        return;
    }
}

void PlateElectronics::reply(int cell, const QByteArray& data)
{
    const CellFault& f = fault(cell);
    if (f.silent)
        return;
    // The checksum is computed over the substituted address, so such a frame still passes its
    // check unless badChecksum is set as well.
    QByteArray bytes = frame(f.wrongAddress ? f.wrongAddress : cell, data);
    if (f.badChecksum)
        bytes[bytes.size() - 2] = static_cast<char>(bytes[bytes.size() - 2] ^ 0x11);
    if (f.noise) {
        send(QByteArray("\x55\x41\x7e\x10\x20\x33", 6));
        return;
    }
    if (f.splitAfterMs >= 0) {
        const qsizetype half = bytes.size() / 2;
        send(bytes.left(half));
        const QByteArray rest = bytes.mid(half);
        QTimer::singleShot(f.splitAfterMs, this, [this, rest] { send(rest); });
        return;
    }
    send(bytes);
}

void PlateElectronics::noisyLine(int ms)
{
    m_noiseClock.start();
    noiseBurst(ms);
}

// Each burst schedules the next until the shared clock reaches the limit; a limit of 0 sends
// nothing. Another noisyLine() call restarts that clock for a chain still running.
void PlateElectronics::noiseBurst(qint64 until)
{
    if (m_noiseClock.elapsed() >= until)
        return;
    send(QByteArray("\x41\x42\x43\x44", 4));
    QTimer::singleShot(2, this, [this, until] { noiseBurst(until); });
}

} // namespace benchsim
