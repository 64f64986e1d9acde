#pragma once
// A pseudo-terminal whose master end a simulated device holds. The slave path (for
// example /dev/pts/7) is what a client opens as its serial port.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace benchsim {

class Pty : public QObject {
    Q_OBJECT
public:
    explicit Pty(QObject* parent = nullptr);
    ~Pty() override;

    bool isValid() const { return m_fd >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Writes bytes towards the client; returns false on failure.
    bool write(const QByteArray& data);

signals:
    // Bytes the client wrote, delivered from the event loop.
    void received(const QByteArray& data);

private:
    void onReadable();

    int m_fd = -1;
    int m_slaveKeepAlive = -1;   // keeps the slave side open so reads never see a hang-up
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace benchsim
