/*
 * Simulates a controller board that can leave its normal application and answer as a bootloader on
 * the same line. Bytes go to the simulated board until a request with letter B addressed to it is
 * recorded; from then on they are gathered into framed packets, checked and carried out against an
 * in-memory flash. Command 0x38 must come before the others except 0x3B, and 0x3B hands the line
 * back to the application. Replies pass through one place, where faults scripted per command can
 * silence, alter, damage or split them.
 */
#include "benchsim/bootloaderdevice.h"

namespace benchsim {

namespace {
// Limits the stored copy of the incoming bytes to the first 4096; the count of received bytes goes
// on past that.
constexpr int kWireKept = 4096;

// Two's complement of the byte sum, modulo 65536: the bytes 01 38 00 00 add up to 0x39 and give
// 0xFFC7. A sum of zero gives 0, which is why the result is masked again.
quint16 complement(const QByteArray& bytes)
{
    quint32 s = 0;
    for (const char c : bytes)
        s += static_cast<quint8>(c);
    return static_cast<quint16>((0x10000 - (s & 0xFFFF)) & 0xFFFF);
}
} // namespace

BootloaderDevice::BootloaderDevice(QObject* parent) : SerialDevice(0, parent)
{
    ControllerBoardConfig c = ControllerBoardConfig::roller(4);
    c.versione = QStringLiteral("VER 1.00 K2340  00012 2020");
    c.replyDelayMs = 1;
    m_board = &m_application.addBoard(c);
    // What the board says goes out on this device's line.
    connect(&m_application, &SerialDevice::transmit, this, [this](const QByteArray& bytes) { send(bytes); });
}

QByteArray BootloaderDevice::letters() const
{
    QByteArray out;
    for (const ReceivedRequest& r : m_application.requests())
        out.append(r.letter);
    return out;
}

// Counts packets that passed the framing and checksum tests, including those then refused with an
// error status.
int BootloaderDevice::count(quint8 command) const
{
    int n = 0;
    for (const BootPacket& p : m_packets)
        n += p.command == command;
    return n;
}

// Builds a frame: 0x01, the command or status, the data length low byte first, the data, the
// checksum low byte first, 0x17. That makes 7 bytes around the data, and the checksum covers all
// that precedes it.
QByteArray BootloaderDevice::packet(quint8 commandOrStatus, const QByteArray& data, bool damageChecksum)
{
    QByteArray p;
    p.append(char(0x01));
    p.append(char(commandOrStatus));
    p.append(char(data.size() & 0xFF));
    p.append(char((data.size() >> 8) & 0xFF));
    p.append(data);
    quint16 ck = complement(p);
    // Flips one bit in each checksum byte, so the result always differs from the right one.
    if (damageChecksum)
        ck = static_cast<quint16>(ck ^ 0x0101);
    p.append(char(ck & 0xFF));
    p.append(char(ck >> 8));
    p.append(char(0x17));
    return p;
}

void BootloaderDevice::receive(const QByteArray& bytes)
{
    m_received += bytes.size();
    if (m_wire.size() < kWireKept)
        m_wire += bytes.left(kWireKept - m_wire.size());
    if (m_boot) {
        receiveBoot(bytes);
        return;
    }
    const qsizetype before = m_application.requests().size();
    m_application.receive(bytes);
    const auto& req = m_application.requests();
    // Looks only at requests added by this call, so an old B still in the record cannot reopen the
    // bootloader after 0x3B.
    for (qsizetype i = before; i < req.size(); ++i)
        if (req[i].letter == 'B' && req[i].address == m_board->address()) {
            // Its (empty) reply is on its way; what follows speaks to the bootloader.
            m_boot = true;
            m_entered = false;
            m_in.clear();
        }
}

void BootloaderDevice::receiveBoot(const QByteArray& bytes)
{
    // A packet may arrive in pieces or several at once: the incomplete tail stays in the buffer
    // for the next call.
    m_in += bytes;
    for (;;) {
        const qsizetype start = m_in.indexOf(char(0x01));
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        if (m_in.size() < 7)
            return;
        const int len = static_cast<quint8>(m_in[2]) | (static_cast<quint8>(m_in[3]) << 8);
        // An implausible length means this 0x01 was probably not a packet start; dropping just
        // that byte lets the search resume at the next one.
        if (len > 1024) {
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < 7 + len)
            return;
        const QByteArray p = m_in.left(7 + len);
        m_in.remove(0, 7 + len);
        const quint8 command = static_cast<quint8>(p[1]);
        const quint16 ck = static_cast<quint16>(static_cast<quint8>(p[4 + len]) | (static_cast<quint8>(p[5 + len]) << 8));
        if (static_cast<quint8>(p[6 + len]) != 0x17 || ck != complement(p.left(4 + len))) {
            reply(command, 8, {});
            continue;
        }
        m_packets << BootPacket{command, p.mid(4, len)};
        handle(command, p.mid(4, len));
    }
}

const BootFault* BootloaderDevice::takeFault(quint8 command)
{
    auto it = m_faults.find(command);
    if (it == m_faults.end())
        return nullptr;
    // Copied before the erase below, which would destroy the entry. The returned pointer holds
    // good until the next call. A fault with `times` 2 serves twice and is then removed; one that
    // starts at 0 stays.
    m_taken = it.value();
    if (it->times > 0 && --it->times == 0)
        m_faults.erase(it);
    return &m_taken;
}

void BootloaderDevice::reply(quint8 command, quint8 status, const QByteArray& data)
{
    // Each reply uses up one turn of the command's fault, even when the fault is silence.
    const BootFault* f = takeFault(command);
    if (f && f->silent)
        return;
    if (f && f->status)
        status = static_cast<quint8>(*f->status);
    const QByteArray out = packet(status, status == 0 ? data : QByteArray(), f && f->badChecksum);
    QList<QByteArray> pieces;
    int from = 0;
    // Cuts must ascend and fall inside the frame; others are skipped. A 7-byte reply cut at 3 and
    // 5 goes out as 3, 2 and 2 bytes, 2 ms apart.
    if (f)
        for (const int at : f->splitAt)
            if (at > from && at < out.size()) {
                pieces << out.mid(from, at - from);
                from = at;
            }
    pieces << out.mid(from);
    int delay = replyDelayMs;
    for (const QByteArray& piece : pieces) {
        scheduler().after(delay, [this, piece] { send(piece); });
        delay += 2;
    }
}

void BootloaderDevice::handle(quint8 command, const QByteArray& data)
{
    const auto arrayRow = [&](quint8& array, quint16& row) {
        if (data.size() < 3)
            return false;
        array = static_cast<quint8>(data[0]);
        row = static_cast<quint16>(static_cast<quint8>(data[1]) | (static_cast<quint8>(data[2]) << 8));
        return true;
    };
    const auto rowValid = [&](quint8 array, quint16 row) {
        return arrays.contains(array) && row >= arrays[array].first && row <= arrays[array].second;
    };
    // A refusal scripted for this command: the device does nothing but answer it.
    const auto scripted = m_faults.constFind(command);
    if (scripted != m_faults.cend() && scripted->status) {
        // The 0 is only a placeholder: the reply puts the scripted status in its place.
        reply(command, 0, {});
        return;
    }
    if (command != 0x38 && command != 0x3B && !m_entered) {
        reply(command, 11, {});
        return;
    }
    switch (command) {
    case 0x38: {
        m_entered = true;
        m_buffer.clear();
        QByteArray d;
        for (int i = 0; i < 4; ++i)
            d.append(char((siliconId >> (8 * i)) & 0xFF));
        d.append(char(siliconRev));
        for (int i = 0; i < 3; ++i)
            d.append(char((bootloaderVersion >> (8 * i)) & 0xFF));
        reply(command, 0, d);
        break;
    }
    case 0x32: {
        const quint8 a = data.isEmpty() ? 0xFF : static_cast<quint8>(data[0]);
        if (!arrays.contains(a)) {
            reply(command, 9, {});
            break;
        }
        const auto [first, last] = arrays[a];
        QByteArray d;
        d.append(char(first & 0xFF));
        d.append(char(first >> 8));
        d.append(char(last & 0xFF));
        d.append(char(last >> 8));
        reply(command, 0, d);
        break;
    }
    case 0x34: {
        quint8 a = 0;
        quint16 r = 0;
        if (!arrayRow(a, r) || !rowValid(a, r)) {
            reply(command, 10, {});
            break;
        }
        // Array and row share one key, the array above the low 16 bits. An erased row reads as
        // zeros.
        m_flash[(quint32(a) << 16) | r] = QByteArray(rowSize, '\0');
        ++m_erases;
        reply(command, 0, {});
        break;
    }
    // Drops the gathered row data and sends no reply.
    case 0x35:
        m_buffer.clear();
        break;
    case 0x37:
        // Pieces pile up here without a length check; the total is tested when 0x39 programs the
        // row.
        m_buffer += data;
        reply(command, 0, {});
        break;
    case 0x39: {
        quint8 a = 0;
        quint16 r = 0;
        // The row is what 0x37 gathered plus the bytes after the array and row number. The buffer
        // is emptied before the checks, so a refused row leaves nothing behind for the next one.
        const QByteArray rowData = m_buffer + data.mid(3);
        m_buffer.clear();
        if (!arrayRow(a, r) || !rowValid(a, r)) {
            reply(command, 10, {});
            break;
        }
        if (rowData.size() != rowSize) {
            reply(command, 3, {});
            break;
        }
        m_flash[(quint32(a) << 16) | r] = rowData;
        ++m_programs;
        reply(command, 0, {});
        break;
    }
    case 0x3A: {
        quint8 a = 0;
        quint16 r = 0;
        if (!arrayRow(a, r) || !rowValid(a, r)) {
            reply(command, 10, {});
            break;
        }
        quint8 s = 0;
        // A row not yet written counts as zeros. Bytes adding up to 0x05 give the checksum 0xFB.
        for (const char c : m_flash.value((quint32(a) << 16) | r, QByteArray(rowSize, '\0')))
            s = static_cast<quint8>(s + static_cast<quint8>(c));
        quint8 ck = static_cast<quint8>(0 - s);
        // Looked up without using a turn, and before the reply, which takes the turn and may
        // remove the fault.
        const auto it = m_faults.constFind(command);
        if (it != m_faults.cend() && it->wrongRowChecksum)
            ck = static_cast<quint8>(ck + 1);
        reply(command, 0, QByteArray(1, char(ck)));
        break;
    }
    case 0x31:
        reply(command, 0, QByteArray(1, char(m_programs > 0 ? 1 : 0)));
        break;
    // Leaves without a reply, and works even before 0x38; later calls to `receive` go to the
    // application again.
    case 0x3B:
        m_boot = false;
        m_entered = false;
        m_buffer.clear();
        break;
    default:
        reply(command, 5, {});
        break;
    }
}

} // namespace benchsim
