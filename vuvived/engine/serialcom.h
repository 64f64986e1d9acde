#pragma once
// The plate library's serial port: one termios descriptor, the settings that are applied
// when it opens, byte-wise reads and writes bounded by the port's total time-outs, and
// the 56-byte settings block kept in Piastre.set, Pedalometro.set and .cfp files.
//
// Settings block (little-endian, no header):
//   offset  size  content
//   0       28    line settings (below)
//   28      20    time-outs (five uint32: read interval, read total multiplier, read total
//                 constant, write total multiplier, write total constant; ms)
//   48      4     port number (int32, the N of COMN)
//   52      4     buffer size (int32; kept, never applied)
//
// Line settings (28 bytes):
//   0 uint32 length, 4 uint32 BaudRate, 8 uint32 flags (bit 0 fBinary, 1 fParity,
//   2 fOutxCtsFlow, 3 fOutxDsrFlow, 4-5 fDtrControl, 6 fDsrSensitivity,
//   7 fTXContinueOnXoff, 8 fOutX, 9 fInX, 10 fErrorChar, 11 fNull, 12-13 fRtsControl,
//   14 fAbortOnError), 12 uint16 reserved, 14 uint16 XonLim, 16 uint16 XoffLim,
//   18 ByteSize, 19 Parity, 20 StopBits, 21 XonChar, 22 XoffChar, 23 ErrorChar,
//   24 EofChar, 25 EvtChar, 26 uint16 reserved.
//
// COM numbers name devices through the port map: the map the host gave with
// _SetPortMap_PstrFreniKvr ("COM1=/dev/pts/5,COM2=/dev/ttyUSB0"), else the same text in
// the TARVISK_PORTS environment variable, else /dev/ttyS<n-1>.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

class CWin;

namespace vuvived {

struct Dcb {
    uint32_t DCBlength = 28;
    uint32_t BaudRate = 19200;
    uint32_t flags = 1;  // fBinary
    uint16_t wReserved = 0;
    uint16_t XonLim = 2048;
    uint16_t XoffLim = 512;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;
    uint8_t StopBits = 0;
    uint8_t XonChar = 0x11;
    uint8_t XoffChar = 0x13;
    uint8_t ErrorChar = 0;
    uint8_t EofChar = 0;
    uint8_t EvtChar = 0;
    uint16_t wReserved1 = 0;

    enum Flag : int {
        fBinary = 0, fParity = 1, fOutxCtsFlow = 2, fOutxDsrFlow = 3, fDsrSensitivity = 6,
        fTXContinueOnXoff = 7, fOutX = 8, fInX = 9, fErrorChar = 10, fNull = 11, fAbortOnError = 14,
    };
    bool flag(Flag f) const { return (flags >> f) & 1u; }
    void setFlag(Flag f, bool on) { flags = on ? (flags | (1u << f)) : (flags & ~(1u << f)); }
    unsigned dtrControl() const { return (flags >> 4) & 3u; }
    void setDtrControl(unsigned v) { flags = (flags & ~(3u << 4)) | ((v & 3u) << 4); }
    unsigned rtsControl() const { return (flags >> 12) & 3u; }
    void setRtsControl(unsigned v) { flags = (flags & ~(3u << 12)) | ((v & 3u) << 12); }
};

enum Parity : uint8_t { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };

struct CommTimeouts {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 50;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 1000;
};

constexpr int kSettingsBlockSize = 56;
using SettingsBlock = std::array<uint8_t, kSettingsBlockSize>;

// The baud rates of the settings dialog, in its order.
constexpr std::array<int, 13> kBaudRates{110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// Sets the host's port map (null or empty: only the environment and the default rule).
void setPortMap(const char* text);
// The device path of COMn.
std::string devicePathOf(int port);

class SerialCom {
public:
    // The settings dialog over one SerialCom (engine/serialcomdialog.h).
    class EditDlg;

    SerialCom();
    ~SerialCom();
    SerialCom(const SerialCom&) = delete;
    SerialCom& operator=(const SerialCom&) = delete;

    Dcb state;
    CommTimeouts timeouts;
    int32_t bufferSize = 8192;
    int32_t portNumber = 1;

    bool Open();
    bool Open(int port);
    bool Close();
    bool IsOpen() const { return fd_.load() >= 0; }

    // One byte within the read time-out; the byte is sign-extended from 8 bits. The bytes
    // that have arrived are taken from the line together and handed out one by one.
    bool ReadByte(int& value);
    bool WriteByte(int value);
    // The bytes in order, each part within the write time-out; false when one could not
    // be written.
    bool Write(const uint8_t* data, size_t count);
    bool WriteText(const char* text);
    // Discards what was received and not yet read (a late reply to an earlier request).
    void Purge();
    // Ends a read or write that is waiting now and makes the next ones fail at once,
    // until ClearInterrupt. Callable from any thread.
    void Interrupt();
    void ClearInterrupt();

    SettingsBlock Save() const;
    void Load(const SettingsBlock& block);
    // The block written whole (temporary file, then rename) in the program folder unless
    // the name holds a '/'; false when it cannot be written.
    bool SaveToFile(const std::string& name) const;
    // False when the file cannot be opened; a short file is not detected.
    bool LoadFromFile(const std::string& name);
    bool ReadPortState();
    bool SetParity(char letter);
    // The settings dialog, modal over the parent (none: without owner): the library's own
    // unless the host set a dialog of its own; true when confirmed with OK.
    bool Edit(CWin* parent = nullptr);

    int ReadTimeoutMs() const;

private:
    bool Apply();
    bool WaitFor(short events, int ms);
    static int MsUntil(std::chrono::steady_clock::time_point deadline);
    void WaitOut(std::chrono::steady_clock::time_point deadline);

    std::atomic<int> fd_{-1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> interrupted_{false};
    // Received and not yet handed out by ReadByte (the reader's thread only).
    std::array<unsigned char, 256> received_{};
    size_t receivedAt_ = 0;
    size_t receivedEnd_ = 0;
};

// The selection rules of the settings dialog: what its lists show for a SerialCom and
// what its confirmation writes back. A selection of -1 is a list without selection.
struct SerialComDialogModel {
    int porta = 0;          // COM1 .. COM255
    int baud = -1;          // index in kBaudRates
    int dtr = -1, rts = -1, byteSize = -1, parity = -1, stopBits = -1;
    int lettura = 0, scrittura = 0;  // time-out lists: 50, 100, ... 1000
    std::array<bool, 11> checks{};   // fBinary .. fAbortOnError in the dialog's order

    // Fills the lists from the object; then the object's read and write time-out
    // constants become 50 and 1000.
    void Fill(SerialCom& com);
    // Writes the lists back (OK, and "Salva..." before writing).
    void Read(SerialCom& com) const;
};


} // namespace vuvived
