#pragma once
// What every simulated device shares: a device on a serial line, the line it is served
// on (a pseudo-terminal, or the in-process pipe of the platform serial port under the
// manual clock), and a scheduler for its delayed replies on the program clock.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <set>

namespace platform {
class ManualClock;
class PipeTransport;
}

namespace benchsim {

class Pty;

// Runs actions later on the program clock: on a ManualClock through its own schedule
// (tests), otherwise through Qt timers. Pending actions are dropped with the scheduler.
class Scheduler {
public:
    explicit Scheduler(QObject* context);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void after(qint64 ms, std::function<void()> action);
    void cancelAll();

private:
    QObject* m_context;
    platform::ManualClock* m_manual = nullptr;
    std::shared_ptr<std::set<quint64>> m_pending = std::make_shared<std::set<quint64>>();
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

// A device on a serial line.
class SerialDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialDevice() override = default;
    // Bytes the client wrote.
    virtual void receive(const QByteArray& bytes) = 0;

signals:
    // Bytes towards the client.
    void transmit(const QByteArray& bytes);
};

// Serves a device on a new pseudo-terminal; the client opens devicePath().
class PtyLine : public QObject {
    Q_OBJECT
public:
    explicit PtyLine(SerialDevice& device, QObject* parent = nullptr);
    ~PtyLine() override;
    bool isValid() const;
    QString devicePath() const;

private:
    std::unique_ptr<Pty> m_pty;
};

// Joins a COM name to a device inside the process: the platform serial port opened on
// that name talks to the device through an in-process pipe. For tests under the manual
// clock. The name falls back to its device path when this object goes.
class InProcessLine {
public:
    InProcessLine(const QString& comName, SerialDevice& device);
    ~InProcessLine();
    InProcessLine(const InProcessLine&) = delete;
    InProcessLine& operator=(const InProcessLine&) = delete;

private:
    QString m_comName;
    std::shared_ptr<QPointer<platform::PipeTransport>> m_pipe;
    QMetaObject::Connection m_connection;
};

} // namespace benchsim
