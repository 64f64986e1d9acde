/*
 * Drives a serial line through termios while keeping its settings in the form of the Win32 DCB and
 * COMMTIMEOUTS. A port number is turned into a device path, Open locks the device and has Apply
 * push the settings to the line, and reads and writes then wait in poll under deadlines taken from
 * the time-outs. Interrupt ends such waits through a pipe, and its flag makes reads and writes
 * fail until ClearInterrupt. The settings also travel as a fixed-layout block to and from a file,
 * and as list positions to and from a dialog model. Those routes and SetParity change only the
 * object; Apply or a new Open carries the change to the line.
 */
#include "engine/serialcom.h"

#include "engine/lebytes.h"
#include "framework/hfile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace vuvived {

namespace {

std::mutex& stateMutex()
{
    // Function-local, so it is built at first use and can serve callers that run during static
    // initialisation.
    static std::mutex m;
    return m;
}

std::string& hostPortMap()
{
    // The reference is handed out unguarded: a caller holds stateMutex for as long as it uses the
    // text.
    static std::string map;
    return map;
}

// "\\.\COM3", "com3", "COM3" -> 3; 0 when the name is not a COM name.
int comNumber(std::string name)
{
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    if (first == std::string::npos)
        return 0;
    name = name.substr(first, last - first + 1);
    if (name.rfind("\\\\.\\", 0) == 0)
        name = name.substr(4);
    if (name.size() < 4 || (name[0] != 'C' && name[0] != 'c') || (name[1] != 'O' && name[1] != 'o') ||
        (name[2] != 'M' && name[2] != 'm'))
        return 0;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        // The bound is tested before the multiplication, so n never passes 1000009 and cannot
        // overflow however many digits follow. "COM0" gives 0, the same answer as a name that is
        // no COM name.
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The device of COMn in a map text of pairs separated by ',' or ';'; empty when absent.
std::string lookUp(const std::string& text, int port)
{
    size_t pos = 0;
    // The bound is inclusive so that an empty text or a trailing separator simply yields one empty
    // item; after the last item pos is size + 1 and the loop ends. With
    // "COM1=/dev/ttyUSB0;COM3=/dev/ttyS4" and port 3, the first item ends at 17, the second starts
    // at 18 and gives "/dev/ttyS4".
    while (pos <= text.size()) {
        size_t end = text.find_first_of(",;", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(pos, end - pos);
        const auto eq = item.find('=');
        // The first pair that names the port decides. If its path is blank the result is empty,
        // which devicePathOf takes as absent and moves on to its next source.
        if (eq != std::string::npos && eq > 0 && comNumber(item.substr(0, eq)) == port) {
            std::string path = item.substr(eq + 1);
            const auto a = path.find_first_not_of(" \t");
            const auto b = path.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : path.substr(a, b - a + 1);
        }
        pos = end + 1;
    }
    return {};
}

// Maps a numeric rate to the termios constant. B0 marks a rate that is not listed, and Apply then
// leaves the line's speed alone.
speed_t speedOf(uint32_t baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// Read time-out applied when the settings give none: a read is never unbounded.
constexpr int kUnsetTimeoutMs = 1000;

} // namespace

// Replaces the whole map; null empties it. The text is parsed at each look-up, so a change counts
// from the next Open and does not touch a port already open.
void setPortMap(const char* text)
{
    std::lock_guard lock(stateMutex());
    hostPortMap() = text ? text : "";
}

// The host's map goes first, then the environment variable, then the numbered device. The lock
// covers only the host's map.
std::string devicePathOf(int port)
{
    {
        std::lock_guard lock(stateMutex());
        std::string path = lookUp(hostPortMap(), port);
        if (!path.empty())
            return path;
    }
    if (const char* env = std::getenv("TARVISK_PORTS")) {
        std::string path = lookUp(env, port);
        if (!path.empty())
            return path;
    }
    // COM numbers start at 1 and ttyS numbers at 0: COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
}

SerialCom::SerialCom()
{
    // Both ends are non-blocking: Interrupt must not hang on a full pipe, and ClearInterrupt
    // drains until the pipe is empty. If no pipe can be had the object still works, but an
    // interrupt is then noticed only when interrupted_ is next tested.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

SerialCom::~SerialCom()
{
    Close();
    for (int& f : wake_)
        if (f >= 0)
            ::close(f);
}

bool SerialCom::Open(int port)
{
    // A number outside 1..255 is ignored and the port already set is opened.
    if (port >= 1 && port <= 255)
        portNumber = port;
    return Open();
}

bool SerialCom::Open()
{
    // The old descriptor has to go first: flock belongs to the open file, so the object's own lock
    // would refuse a second opening of the same device.
    if (IsOpen())
        Close();
    const std::string path = devicePathOf(portNumber);
    // O_NONBLOCK keeps the opening from waiting for carrier and makes later reads and writes
    // return at once, leaving all waiting to poll. O_NOCTTY stops the line from becoming the
    // controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // No sharing: a port that another opener holds is in use.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    receivedAt_ = receivedEnd_ = 0;
    // Stored before Apply, which takes its descriptor from fd_.
    fd_ = fd;
    Apply();  // a setting the line refuses is not an error of the opening
    return true;
}

// Starts from the line's present termios, reduces it to raw mode and adds the object's settings.
// The result speaks for the termios part only; the DTR and RTS calls are not checked. It is false
// when no port is open.
bool SerialCom::Apply()
{
    const int fd = fd_.load();
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    // Two stop bits, odd parity or hardware flow control left by an earlier user would survive
    // cfmakeraw, so they are cleared before the settings are added.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (state.ByteSize) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    if (state.Parity == ODDPARITY)
        t.c_cflag |= PARENB | PARODD;
    else if (state.Parity == EVENPARITY)
        t.c_cflag |= PARENB;
#ifdef CMSPAR
    else if (state.Parity == MARKPARITY)
        t.c_cflag |= PARENB | PARODD | CMSPAR;
    else if (state.Parity == SPACEPARITY)
        t.c_cflag |= PARENB | CMSPAR;
#endif
    if (state.flag(Dcb::fParity))
        t.c_iflag |= INPCK;
    // termios has no 1.5 stop bits, so the values 1 and 2 both give two.
    if (state.StopBits != 0)
        t.c_cflag |= CSTOPB;
    // CRTSCTS governs both directions at once, so either the CTS output flag or RTS handshake (2)
    // turns it on.
    if (state.flag(Dcb::fOutxCtsFlow) || state.rtsControl() == 2)
        t.c_cflag |= CRTSCTS;
    if (state.flag(Dcb::fOutX))
        t.c_iflag |= IXON;
    if (state.flag(Dcb::fInX))
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(state.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(state.XoffChar);
    // With VMIN and VTIME at 0 the driver adds no wait of its own; the deadlines in WaitFor are
    // the only ones.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(state.BaudRate);
    // B0 would ask the driver to hang up, so an unlisted rate keeps the speed the line had.
    if (speed != B0)
        cfsetspeed(&t, speed);
    const bool ok = tcsetattr(fd, TCSANOW, &t) == 0;
    int bits = TIOCM_DTR;
    ioctl(fd, state.dtrControl() == 1 ? TIOCMBIS : TIOCMBIC, &bits);
    bits = TIOCM_RTS;
    // Under RTS handshake the driver moves the line itself, so it is not forced here.
    if (state.rtsControl() != 2)
        ioctl(fd, state.rtsControl() == 1 ? TIOCMBIS : TIOCMBIC, &bits);
    return ok;
}

bool SerialCom::Close()
{
    receivedAt_ = receivedEnd_ = 0;
    // The exchange lets just one caller obtain the descriptor, so it is closed once even if two
    // threads call Close. Closing also releases the lock taken by Open.
    const int fd = fd_.exchange(-1);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

void SerialCom::Interrupt()
{
    // The flag is set before the byte is written, so that a waiter woken by the pipe finds it set.
    interrupted_ = true;
    if (wake_[1] >= 0) {
        const char b = 1;
        // Waiters do not consume the byte, so it wakes later waits too. A write refused by a full
        // pipe loses nothing, as the pipe is readable already.
        [[maybe_unused]] const auto n = ::write(wake_[1], &b, 1);
    }
}

void SerialCom::ClearInterrupt()
{
    // Flag first, then the pipe: an Interrupt arriving in between may lose its byte to the drain
    // but keeps its flag. A byte left behind would make poll return at once and WaitFor spin until
    // its deadline.
    interrupted_ = false;
    char buf[64];
    if (wake_[0] >= 0)
        while (::read(wake_[0], buf, sizeof buf) > 0) {
        }
}

int SerialCom::ReadTimeoutMs() const
{
    // The multiplier counts once, for a single byte. The sum is made in 64 bits so that two large
    // values cannot wrap, and is capped at one hour.
    const uint64_t total = uint64_t(timeouts.ReadTotalTimeoutConstant) + timeouts.ReadTotalTimeoutMultiplier;
    if (total == 0)
        return kUnsetTimeoutMs;
    return total > 3600000 ? 3600000 : static_cast<int>(total);
}

// Waits for the descriptor with one absolute deadline; woken early by Interrupt.
bool SerialCom::WaitFor(short events, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (interrupted_)
            return false;
        const int fd = fd_.load();
        if (fd < 0)
            return false;
        const int left = MsUntil(deadline);
        if (left < 0)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
        const int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // the deadline, or a failed poll
        // Tested before the error bits, so that bytes which arrived ahead of a hang-up are still
        // read.
        if (fds[0].revents & events)
            return true;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            WaitOut(deadline);
            return false;
        }
        // only the wake pipe: the loop sees interrupted_
    }
}

// ms to the deadline, rounded up so that a wait never ends before it; -1 once it passed.
int SerialCom::MsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now()).count();
    // 1200 us left gives 2 ms and 300 us gives 1; rounding down would hand poll 0 and make the
    // callers spin through the last fraction.
    return us <= 0 ? -1 : static_cast<int>((us + 999) / 1000);
}

// A line that is gone answers at once; it is waited out like a silent one, so that a
// reader that retries never spins. Interrupt still ends the wait.
void SerialCom::WaitOut(std::chrono::steady_clock::time_point deadline)
{
    for (int left = MsUntil(deadline); left > 0 && !interrupted_; left = MsUntil(deadline)) {
        // Without the pipe the rest of the time is slept in one piece, and Interrupt cannot
        // shorten it.
        if (wake_[0] < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        pollfd wake{wake_[0], POLLIN, 0};
        if (::poll(&wake, 1, left) > 0)
            return;
    }
}

bool SerialCom::ReadByte(int& value)
{
    // Comes before the buffer: an interrupted read fails even with bytes at hand, and these stay
    // for the reads after ClearInterrupt.
    if (interrupted_)
        return false;
    if (receivedAt_ < receivedEnd_) {
        // The byte is sign-extended: 0x7F gives 127 and 0xFF gives -1, so -1 is data here and only
        // the return value tells failure.
        value = static_cast<signed char>(received_[receivedAt_++]);
        return true;
    }
    const int ms = ReadTimeoutMs();
    // One deadline for the whole call; a wake-up that brings no data does not start the time
    // again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int left = MsUntil(deadline);
        if (left < 0 || !WaitFor(POLLIN, left))
            return false;
        const int fd = fd_.load();
        if (fd < 0)
            return false;
        const ssize_t n = ::read(fd, received_.data(), received_.size());
        if (n > 0) {
            // One system call may bring several bytes: of 5, the first is returned now and
            // positions 1 to 4 serve the next four calls.
            receivedAt_ = 1;
            receivedEnd_ = static_cast<size_t>(n);
            value = static_cast<signed char>(received_[0]);
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        WaitOut(deadline);  // end of file or an error: the line is gone
        return false;
    }
}

// Sends the low 8 bits, so a negative value from ReadByte goes out as the byte it came from: -1 is
// 0xFF.
bool SerialCom::WriteByte(int value)
{
    const auto b = static_cast<unsigned char>(value);
    return Write(&b, 1);
}

// The time-out restarts with each wait, so it bounds how long the line may refuse data, not the
// whole transfer. True means that the driver took all bytes, not that they have left the line;
// after false some may already have gone.
bool SerialCom::Write(const uint8_t* data, size_t count)
{
    const uint64_t total = uint64_t(timeouts.WriteTotalTimeoutConstant) + timeouts.WriteTotalTimeoutMultiplier;
    const int ms = total == 0 ? kUnsetTimeoutMs : (total > 3600000 ? 3600000 : static_cast<int>(total));
    size_t done = 0;
    while (done < count) {
        const int fd = fd_.load();
        if (fd < 0 || interrupted_)
            return false;
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (!WaitFor(POLLOUT, ms))
            return false;
    }
    return true;
}

void SerialCom::Purge()
{
    // Both stores of input have to go, the bytes held here and those queued in the driver, or the
    // next ReadByte would return old data. Output still queued is sent.
    receivedAt_ = receivedEnd_ = 0;
    const int fd = fd_.load();
    if (fd >= 0)
        tcflush(fd, TCIFLUSH);
}

bool SerialCom::WriteText(const char* text)
{
    bool ok = true;
    // WriteByte stands left of && so that a failed byte does not stop the later ones from being
    // tried; the result is false if one failed. Null or empty text sends nothing and gives true.
    for (const char* p = text; p && *p; ++p)
        ok = WriteByte(static_cast<unsigned char>(*p)) && ok;
    return ok;
}

// Every item of the settings block with its offset, handed to f as a reference (the same
// table writes and reads the block).
template <class Com, class F>
void campiBlocco(Com& c, F f)
{
    // These offsets are the layout of saved files: the DCB from 0, the time-outs from 28, then
    // port number and buffer size. Moving one makes existing files load wrongly.
    f(0, c.state.DCBlength);
    f(4, c.state.BaudRate);
    f(8, c.state.flags);
    f(12, c.state.wReserved);
    f(14, c.state.XonLim);
    f(16, c.state.XoffLim);
    f(18, c.state.ByteSize);
    f(19, c.state.Parity);
    f(20, c.state.StopBits);
    f(21, c.state.XonChar);
    f(22, c.state.XoffChar);
    f(23, c.state.ErrorChar);
    f(24, c.state.EofChar);
    f(25, c.state.EvtChar);
    f(26, c.state.wReserved1);
    f(28, c.timeouts.ReadIntervalTimeout);
    f(32, c.timeouts.ReadTotalTimeoutMultiplier);
    f(36, c.timeouts.ReadTotalTimeoutConstant);
    f(40, c.timeouts.WriteTotalTimeoutMultiplier);
    f(44, c.timeouts.WriteTotalTimeoutConstant);
    f(48, c.portNumber);
    f(52, c.bufferSize);
}

SettingsBlock SerialCom::Save() const
{
    SettingsBlock b{};
    // The width of each item follows from its member's type, and numbers go out low byte first.
    // Widening a member would therefore overwrite its neighbour in the block.
    campiBlocco(*this, [&](int offset, const auto& v) {
        uint8_t* p = b.data() + offset;
        if constexpr (sizeof v == 4)
            le::put32(p, static_cast<uint32_t>(v));
        else if constexpr (sizeof v == 2)
            le::put16(p, v);
        else
            *p = v;
    });
    return b;
}

void SerialCom::Load(const SettingsBlock& b)
{
    // Values are taken as they stand; a ByteSize of 0, for instance, is stored and Apply treats it
    // as 8.
    campiBlocco(*this, [&](int offset, auto& v) {
        using T = std::remove_reference_t<decltype(v)>;
        const uint8_t* p = b.data() + offset;
        if constexpr (sizeof(T) == 4)
            v = static_cast<T>(le::get32(p));
        else if constexpr (sizeof(T) == 2)
            v = le::get16(p);
        else
            v = *p;
    });
}

// Writes a temporary file beside the target and renames it over the old one, so a failed save
// leaves the previous settings in place.
bool SerialCom::SaveToFile(const std::string& name) const
{
    const std::string path = kvr::programFile(name);
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const SettingsBlock b = Save();
    const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Buffered data may reach the disk only at the close, so its result counts as much as that of
    // the write, and both are known before the rename.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool SerialCom::LoadFromFile(const std::string& name)
{
    FILE* f = std::fopen(kvr::programFile(name).c_str(), "rb");
    if (!f)
        return false;
    // The file's first block, read as it is: bytes after it are not read, and a short
    // file changes the settings only as far as it goes (the rest keeps what the port held).
    SettingsBlock b = Save();
    // A 20-byte file sets the items up to Parity at offset 19 and leaves StopBits and the rest; an
    // empty one changes nothing and still gives true.
    [[maybe_unused]] const size_t n = std::fread(b.data(), 1, b.size(), f);
    std::fclose(f);
    Load(b);
    return true;
}

// The line's rate, byte size, parity and stop bits; a terminal keeps no time-outs of its
// own, so the object's stay as they are.
bool SerialCom::ReadPortState()
{
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    const speed_t s = cfgetospeed(&t);
    // A speed_t need not be the rate as a number, so the table is run through speedOf to find it.
    // When no entry matches, BaudRate keeps its value.
    for (int rate : kBaudRates)
        if (speedOf(static_cast<uint32_t>(rate)) == s)
            state.BaudRate = static_cast<uint32_t>(rate);
    switch (t.c_cflag & CSIZE) {
    case CS5: state.ByteSize = 5; break;
    case CS6: state.ByteSize = 6; break;
    case CS7: state.ByteSize = 7; break;
    default: state.ByteSize = 8; break;
    }
    state.Parity = !(t.c_cflag & PARENB) ? NOPARITY : (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    // A line set up with StopBits 1 reads back as 2, since both were applied as CSTOPB.
    state.StopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    return true;
}

// Sets the parity and the checking flag together. An unlisted letter gives false and changes
// neither.
bool SerialCom::SetParity(char letter)
{
    switch (letter) {
    case 'N': case 'n': state.Parity = NOPARITY; state.setFlag(Dcb::fParity, false); return true;
    case 'O': case 'o': case 'P': case 'p': state.Parity = ODDPARITY; break;
    case 'D': case 'd': case 'E': case 'e': state.Parity = EVENPARITY; break;
    case 'M': case 'm': state.Parity = MARKPARITY; break;
    default: return false;
    }
    state.setFlag(Dcb::fParity, true);
    return true;
}

namespace {
// Entry i belongs to checks[i] of the dialog model; Fill and Read both rely on this order.
constexpr Dcb::Flag kCheckFlags[11] = {Dcb::fBinary, Dcb::fParity, Dcb::fOutxCtsFlow, Dcb::fOutxDsrFlow,
                                       Dcb::fDsrSensitivity, Dcb::fTXContinueOnXoff, Dcb::fOutX, Dcb::fInX,
                                       Dcb::fErrorChar, Dcb::fNull, Dcb::fAbortOnError};
// List position of each parity value: "EVENPARITY", "MARKPARITY", "NOPARITY", "ODDPARITY".
constexpr uint8_t kParityOfSelection[4] = {EVENPARITY, MARKPARITY, NOPARITY, ODDPARITY};
int timeoutSelection(uint32_t value)
{
    // The list runs in steps of 50 ms: 50 is position 0 and 1000 is 19. Values below 50 wrap to a
    // huge number and 1050 gives 20, so both end as -1. A remainder is dropped: 120 selects 1,
    // which Read turns into 100.
    const uint32_t sel = value / 50u - 1u;  // unsigned, as the list index is taken
    return sel < 20u ? static_cast<int>(sel) : -1;
}
} // namespace

void SerialComDialogModel::Fill(SerialCom& com)
{
    porta = (com.portNumber >= 1 && com.portNumber <= 255) ? com.portNumber - 1 : -1;
    baud = -1;
    // The first table rate above BaudRate - 10 is chosen: 9600 looks above 9590 and finds 9600,
    // and 9609 still does. The search counts on the table ascending.
    const uint32_t floor = com.state.BaudRate - 10u;  // unsigned: a rate below 10 finds none
    for (size_t i = 0; i < kBaudRates.size(); ++i)
        if (static_cast<uint32_t>(kBaudRates[i]) > floor) {
            baud = static_cast<int>(i);
            break;
        }
    lettura = timeoutSelection(com.timeouts.ReadTotalTimeoutConstant);
    scrittura = timeoutSelection(com.timeouts.WriteTotalTimeoutConstant);
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i] = com.state.flag(kCheckFlags[i]);
    dtr = com.state.dtrControl() <= 2 ? static_cast<int>(com.state.dtrControl()) : -1;
    rts = static_cast<int>(com.state.rtsControl());
    byteSize = (com.state.ByteSize >= 4 && com.state.ByteSize <= 8) ? com.state.ByteSize - 4 : -1;
    parity = -1;
    for (int i = 0; i < 4; ++i)
        if (kParityOfSelection[i] == com.state.Parity)
            parity = i;
    stopBits = com.state.StopBits <= 2 ? com.state.StopBits : -1;
    // Has to follow the selections above, which need the old values. This is why Fill takes a
    // changeable object; Read later replaces both numbers.
    com.timeouts.ReadTotalTimeoutConstant = 50;
    com.timeouts.WriteTotalTimeoutConstant = 1000;
}

// Turns list positions back into settings. A rate, DTR, RTS, parity or stop-bit position outside
// its list leaves the object's value as it was.
void SerialComDialogModel::Read(SerialCom& com) const
{
    const int port = porta + 1;
    com.portNumber = (port < 0 || port > 255) ? 1 : port;
    for (size_t i = 0; i < checks.size(); ++i)
        com.state.setFlag(kCheckFlags[i], checks[i]);
    if (baud >= 0 && baud < static_cast<int>(kBaudRates.size()))
        com.state.BaudRate = static_cast<uint32_t>(kBaudRates[static_cast<size_t>(baud)]);
    com.state.XonLim = 2048;
    com.state.XoffLim = 212;
    com.state.XonChar = 0x11;
    com.state.XoffChar = 0x13;
    com.state.ErrorChar = com.state.EofChar = com.state.EvtChar = 0;
    if (dtr >= 0 && dtr <= 2)
        com.state.setDtrControl(static_cast<unsigned>(dtr));
    if (rts >= 0 && rts <= 3)
        com.state.setRtsControl(static_cast<unsigned>(rts));
    if (byteSize >= -1 && byteSize <= 4)
        com.state.ByteSize = static_cast<uint8_t>(byteSize + 4);
    if (parity >= 0 && parity < 4)
        com.state.Parity = kParityOfSelection[parity];
    if (stopBits >= 0 && stopBits <= 2)
        com.state.StopBits = static_cast<uint8_t>(stopBits);
    // With the interval and both multipliers at 0, the constants alone decide the time-outs.
    com.timeouts.ReadIntervalTimeout = 0;
    com.timeouts.ReadTotalTimeoutMultiplier = 0;
    com.timeouts.WriteTotalTimeoutMultiplier = 0;
    // Position 0 gives 50 ms and 19 gives 1000. No selection (-1) gives 0, which ReadTimeoutMs and
    // Write replace with kUnsetTimeoutMs.
    com.timeouts.ReadTotalTimeoutConstant = static_cast<uint32_t>(lettura * 50 + 50);
    com.timeouts.WriteTotalTimeoutConstant = static_cast<uint32_t>(scrittura * 50 + 50);
    com.bufferSize = 8192;
}

} // namespace vuvived
