#pragma once
// The serial port of the device clients.
//
// A client names its port the Windows way ("\\.\COM3" or "COM3"); the port map says which
// device that is here: the TARVISK_PORTS environment variable ("COM1=/dev/pts/5,COM2=..."),
// then the [Ports] group of the installation settings, then /dev/ttyS<n-1>. A test may
// instead join a COM name to an in-process transport (the bench simulator under the
// manual clock). The client never knows which backend it has. Received bytes are
// delivered on the GUI thread through dataReceived(); a fault of the line (adapter
// unplugged, peer gone, setting refused, failed write) through errorOccurred(), as a text
// that says which it was.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

// One backend of a port: a real device or an in-process peer.
class SerialTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialTransport() override = default;
    virtual bool open(qint32 baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual qint64 write(const QByteArray& data) = 0;
    virtual void setBaudRate(qint32) {}
    // Puts the modem lines DTR and RTS in the given states; false when the device has no
    // such lines (a pseudo-terminal) or refused them. Never a fault of the line.
    virtual bool setModemLines(bool dtr, bool rts)
    {
        (void)dtr;
        (void)rts;
        return false;
    }
    virtual QString errorString() const { return {}; }
signals:
    void received(const QByteArray& data);
    void failed(const QString& what);
};

class PortMap {
public:
    using Factory = std::function<std::unique_ptr<SerialTransport>()>;

    // "\\.\COM3", "com3" -> "COM3"; anything else is returned unchanged.
    static QString comName(const QString& portName);
    // Device path for a COM name; a name that is already a path is returned as it is.
    static QString devicePath(const QString& portName);
    // COM names the map knows (environment and settings), unsorted.
    static QStringList configuredNames();
    // "COM3=/dev/ttyUSB0,COM4=..." for the COM names the installation settings give a
    // device and the environment does not: what a reader of the environment of its own
    // (the plate library) needs besides it to name every COM number as this map does.
    static QString settingsText();

    // Tests: opening `comName` creates the transport from `factory` instead of a device;
    // an empty factory gives the name back to its device.
    static void setInProcess(const QString& comName, Factory factory);
    static void clearInProcess();
    static Factory inProcess(const QString& comName);
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    void setPort(const QString& name);
    QString port() const { return m_port; }
    void setBaudRate(qint32 baud);
    qint32 baudRate() const { return m_baud; }

    // Buffer and polling settings the clients set; kept so a client states its needs.
    void setPollingDelay(int ms) { m_pollingDelay = ms; }
    void setInBufSize(int bytes) { m_inBufSize = bytes; }
    void setOutBufSize(int bytes) { m_outBufSize = bytes; }
    void setCheckLineStatus(bool on) { m_checkLineStatus = on; }
    int pollingDelay() const { return m_pollingDelay; }

    // The modem lines after opening. The kernel raises DTR and RTS whenever it opens a
    // tty; right after the open the layer puts each line in the state the client asks for
    // here (both raised unless it says otherwise), so a line the client wants low is low
    // from the open on, not left raised for the whole session.
    void setEnableDTROnOpen(bool on) { m_dtrOnOpen = on; }
    void setEnableRTSOnOpen(bool on) { m_rtsOnOpen = on; }
    // The states the layer set on the line at the last open (false while closed), and
    // whether the device took them: a pseudo-terminal has no modem lines, and opens and
    // carries bytes all the same.
    bool dataTerminalReady() const { return isOpen() && m_dtr; }
    bool requestToSend() const { return isOpen() && m_rts; }
    bool modemLinesSet() const { return isOpen() && m_lineeImpostate; }

    bool open();
    void close();
    bool isOpen() const;
    // Writes the bytes; returns the count written, -1 when the port is closed or failed.
    qint64 sendData(const QByteArray& data);
    QString lastError() const { return m_lastError; }
    // Writes that went out since the port was made (the requests a client sent).
    quint64 writes() const { return m_writes; }

signals:
    void dataReceived(const QByteArray& data);
    // An I/O fault of the line; after "dispositivo scollegato" or "lettura non riuscita"
    // the port is closed.
    void errorOccurred(const QString& what);

private:
    QString m_port;
    qint32 m_baud = 9600;
    int m_pollingDelay = 50;
    int m_inBufSize = 2048;
    int m_outBufSize = 2048;
    bool m_dtrOnOpen = true;
    bool m_rtsOnOpen = true;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_lineeImpostate = false;
    bool m_checkLineStatus = false;
    QString m_lastError;
    quint64 m_writes = 0;
    std::unique_ptr<SerialTransport> m_transport;
};

// The in-process transport's far end: what a simulator holds. Bytes written by the port
// arrive at onWrite; deliver() hands bytes to the port as if received from the line. Its
// modem lines behave as a tty's: opening raises DTR and RTS, setModemLines changes them.
class PipeTransport final : public SerialTransport {
    Q_OBJECT
public:
    using Peer = std::function<void(const QByteArray&)>;
    explicit PipeTransport(Peer onWrite, QObject* parent = nullptr)
        : SerialTransport(parent), m_onWrite(std::move(onWrite)) {}
    bool open(qint32 baud) override
    {
        m_open = true;
        m_baud = baud;
        m_dtr = m_rts = true;
        return true;
    }
    void close() override { m_open = false; m_dtr = m_rts = false; }
    bool isOpen() const override { return m_open; }
    qint64 write(const QByteArray& data) override;
    void setBaudRate(qint32 baud) override { m_baud = baud; }
    bool setModemLines(bool dtr, bool rts) override;
    qint32 baudRate() const { return m_baud; }
    // The lines as the far end sees them.
    bool dataTerminalReady() const { return m_dtr; }
    bool requestToSend() const { return m_rts; }
    void deliver(const QByteArray& data);

private:
    Peer m_onWrite;
    bool m_open = false;
    qint32 m_baud = 0;
    bool m_dtr = false;
    bool m_rts = false;
};

} // namespace platform
