#pragma once
// What every simulated device shares: a device on a serial line, the line it is served
// on (a pseudo-terminal, or the in-process pipe of the platform serial port under the
// manual clock), the quantities on the bench it reads, and a scheduler for its delayed
// and periodic sends on the program clock.

#include "benchsim/scenario.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <set>

namespace platform {
class ManualClock;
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
    // step(0) after periodMs, step(1) after twice that, ..., step(count - 1).
    void series(qsizetype count, qint64 periodMs, std::function<void(qsizetype)> step);
    void cancelAll();

private:
    QObject* m_context;
    platform::ManualClock* m_manual = nullptr;
    std::shared_ptr<std::set<quint64>> m_pending = std::make_shared<std::set<quint64>>();
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

// A device on a serial line. One line at a time serves it and carries what the device
// sends. The in-process line loses those bytes while the client's port is closed or, for
// a device with a baud rate of its own, set to another rate (a real line garbles them).
class SerialDevice : public QObject {
    Q_OBJECT
public:
    // baudRate 0: the device talks at whatever rate the client chose.
    explicit SerialDevice(qint32 baudRate = 0, QObject* parent = nullptr);
    ~SerialDevice() override;

    qint32 baudRate() const { return m_baudRate; }

    // Bytes the client wrote.
    virtual void receive(const QByteArray& bytes) = 0;
    // Sends bytes towards the client: replies, readings, or anything a test wants on the
    // wire (noise, split frames).
    void send(const QByteArray& bytes);
    // Bytes a line carried, and bytes lost (no line, port closed, wrong baud rate).
    qint64 bytesSent() const { return m_sent; }
    qint64 bytesLost() const { return m_lost; }

    // The quantities on the bench; the device's own empty scenario unless one is given.
    void setScenario(Scenario* scenario) { m_scenario = scenario ? scenario : &m_ownScenario; }
    Scenario& scenario() { return *m_scenario; }
    const Scenario& scenario() const { return *m_scenario; }

    Scheduler& scheduler() { return m_scheduler; }

signals:
    // Everything the device sends, carried or lost: the wire as the device sees it.
    void transmit(const QByteArray& bytes);

private:
    friend class PtyLine;
    friend class InProcessLine;
    using Carrier = std::function<bool(const QByteArray&)>;
    // A line takes the device's output; it gives it back when it goes.
    void attachLine(const void* line, Carrier carrier);
    void detachLine(const void* line);

    qint32 m_baudRate;
    const void* m_line = nullptr;
    Carrier m_carrier;
    qint64 m_sent = 0;
    qint64 m_lost = 0;
    Scenario m_ownScenario;
    Scenario* m_scenario = &m_ownScenario;
    Scheduler m_scheduler{this};
};

// A device that only talks: it sends its readings unasked and ignores what the client
// writes. A test sends readings when it likes, or the device sends them every period at
// the values the scenario gives them (a reading without a curve keeps the device's own
// value).
class TalkingDevice : public SerialDevice {
    Q_OBJECT
public:
    explicit TalkingDevice(qint32 baudRate, QObject* parent = nullptr) : SerialDevice(baudRate, parent) {}

    void receive(const QByteArray&) override {}

    // Every periodMs, the first after one period, until stopped.
    void startReadings(qint64 periodMs);
    void stopReadings() { ++m_readingsGeneration; m_readingsPeriodMs = 0; }
    bool sendingReadings() const { return m_readingsPeriodMs > 0; }

protected:
    // Takes the scenario's values and sends one round of readings.
    virtual void sendScenarioReadings() = 0;
    // The scenario's value of a quantity rounded, or `own` when it has no curve.
    int scenarioValue(const QString& quantity, int own) const;

private:
    void readingTick(quint64 generation);

    qint64 m_readingsPeriodMs = 0;
    quint64 m_readingsGeneration = 0;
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
    QPointer<SerialDevice> m_device;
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
    QPointer<SerialDevice> m_device;
};

} // namespace benchsim
