/*
 * Opens a pseudo-terminal and moves bytes between its master end and the owner. The constructor
 * either completes the master setup or leaves `m_fd` at -1, which `isValid()` and `write()` test.
 * Incoming bytes go from the notifier through `onReadable()` to the `received` signal, so they
 * need a running event loop.
 */
#include "benchsim/pty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace benchsim {

Pty::Pty(QObject* parent) : QObject(parent)
{
    // Non-blocking mode is what lets the read loop in `onReadable()` end once the input is
    // drained.
    m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return;
    if (grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    char name[128] = {};
    if (ptsname_r(m_fd, name, sizeof name) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw mode on the slave side, so every byte passes unchanged.
    m_slaveKeepAlive = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveKeepAlive >= 0) {
        termios t{};
        if (tcgetattr(m_slaveKeepAlive, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_slaveKeepAlive, TCSANOW, &t);
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
}

Pty::~Pty()
{
    // The notifier watches `m_fd`, so it goes before the descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
}

bool Pty::write(const QByteArray& data)
{
    if (m_fd < 0)
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            // A full buffer or an interrupted call is retried at once; `done` keeps the position
            // after a partial write, so no byte is repeated.
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

void Pty::onReadable()
{
    QByteArray data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            data.append(buf, n);
            continue;
        }
        break;
    }
    if (!data.isEmpty())
        emit received(data);
}

} // namespace benchsim
