#include "platform/serialport.h"

#include "platform/paths.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSerialPort>

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

QHash<QString, PortMap::Factory>& inProcessPorts()
{
    static QHash<QString, PortMap::Factory> ports;
    return ports;
}

// Pairs "COM1=/dev/pts/5" separated by "," or ";".
QHash<QString, QString> environmentMap()
{
    QHash<QString, QString> map;
    const QString text = QString::fromLocal8Bit(qgetenv("TARVISK_PORTS"));
    for (const QString& item : text.split(QRegularExpression("[,;]"), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        map.insert(PortMap::comName(item.left(eq).trimmed()), item.mid(eq + 1).trimmed());
    }
    return map;
}

QHash<QString, QString> settingsMap()
{
    QHash<QString, QString> map;
    QSettings s(dataFolder() + "/settings.ini", QSettings::IniFormat);
    s.beginGroup("Ports");
    for (const QString& key : s.childKeys())
        map.insert(PortMap::comName(key), s.value(key).toString());
    return map;
}

// What a QSerialPort error is, in the words of the logs: the one translation of its codes.
QString descrizioneErrore(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::NoError: return {};
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("porta inesistente");
    case QSerialPort::PermissionError: return QStringLiteral("accesso alla porta negato");
    case QSerialPort::OpenError: return QStringLiteral("apertura non riuscita");
    case QSerialPort::WriteError: return QStringLiteral("invio non riuscito");
    case QSerialPort::ReadError: return QStringLiteral("lettura non riuscita");
    case QSerialPort::ResourceError: return QStringLiteral("dispositivo scollegato");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("impostazione rifiutata");
    case QSerialPort::TimeoutError: return QStringLiteral("tempo scaduto");
    case QSerialPort::NotOpenError: return QStringLiteral("porta chiusa");
    case QSerialPort::UnknownError: break;
    }
    return QStringLiteral("errore della porta");
}

// The real device through QSerialPort (a serial adapter or a pseudo-terminal).
class DeviceTransport final : public SerialTransport {
public:
    explicit DeviceTransport(const QString& path)
    {
        m_port.setPortName(path);
        QObject::connect(&m_port, &QSerialPort::readyRead, this, [this] {
            const QByteArray data = m_port.readAll();
            if (!data.isEmpty())
                emit received(data);
        });
        QObject::connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (e == QSerialPort::NoError)
                return;
            // A device without modem lines refuses them; the line itself works.
            if (m_lineeModem) {
                m_port.clearError();
                return;
            }
            const QString what = descrizioneErrore(e) + QStringLiteral(" (") + m_port.errorString() + QLatin1Char(')');
            m_port.clearError();
            // The device is gone (adapter unplugged, peer closed) or cannot be read: the
            // port cannot be used, and left open it would signal the hang-up again and again.
            if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_port.isOpen())
                m_port.close();
            emit failed(what);
        });
    }

    bool open(qint32 baud) override
    {
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        // A refused setting is reported through errorOccurred; the line may still work.
        m_port.setBaudRate(baud);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        m_port.clearError();
        return true;
    }
    bool setModemLines(bool dtr, bool rts) override
    {
        if (!m_port.isOpen())
            return false;
        m_lineeModem = true;
        const bool dtrFatto = m_port.setDataTerminalReady(dtr);
        const bool rtsFatto = m_port.setRequestToSend(rts);
        m_port.clearError();
        m_lineeModem = false;
        return dtrFatto && rtsFatto;
    }
    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }
    bool isOpen() const override { return m_port.isOpen(); }
    qint64 write(const QByteArray& data) override
    {
        if (!m_port.isOpen())
            return -1;
        // Straight to the line when nothing waits in the port's own buffer: a request of a
        // few bytes goes out in one system call, without the port's write notifier being
        // switched on and off around it (two wake-ups of the event loop for each request).
        // What the line does not take at once, and any error, goes the port's way.
        qsizetype fatto = 0;
        if (m_port.bytesToWrite() == 0) {
            const int fd = m_port.handle();
            while (fd >= 0 && fatto < data.size()) {
                const ssize_t n = ::write(fd, data.constData() + fatto, static_cast<size_t>(data.size() - fatto));
                if (n > 0)
                    fatto += n;
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
            if (fatto == data.size())
                return fatto;
        }
        const qint64 n = m_port.write(data.constData() + fatto, data.size() - fatto);
        m_port.flush();
        return n < 0 ? n : fatto + n;
    }
    void setBaudRate(qint32 baud) override
    {
        if (m_port.isOpen())
            m_port.setBaudRate(baud);
    }
    QString errorString() const override { return m_port.errorString(); }

private:
    QSerialPort m_port;
    bool m_lineeModem = false;   // setting the modem lines: a refusal is no fault of the line
};

} // namespace

// ---- port map ----

QString PortMap::comName(const QString& portName)
{
    static const QRegularExpression re(R"(^(?:\\\\\.\\)?(com\d+)$)", QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(portName.trimmed());
    if (m.hasMatch())
        return m.captured(1).toUpper();
    return portName.trimmed();
}

QString PortMap::devicePath(const QString& portName)
{
    const QString name = comName(portName);
    if (!name.startsWith("COM"))
        return name;
    const auto env = environmentMap();
    if (env.contains(name))
        return env.value(name);
    const auto set = settingsMap();
    if (set.contains(name))
        return set.value(name);
    bool ok = false;
    const int n = name.mid(3).toInt(&ok);
    return ok && n > 0 ? QString("/dev/ttyS%1").arg(n - 1) : name;
}

QStringList PortMap::configuredNames()
{
    QStringList names;
    for (const auto& map : {environmentMap(), settingsMap()})
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!names.contains(it.key()))
                names << it.key();
    for (auto it = inProcessPorts().begin(); it != inProcessPorts().end(); ++it)
        if (!names.contains(it.key()))
            names << it.key();
    return names;
}

QString PortMap::settingsText()
{
    const auto env = environmentMap();
    const auto set = settingsMap();
    QStringList pairs;
    for (auto it = set.begin(); it != set.end(); ++it) {
        // A device path holding a separator of the map text cannot be handed on in it.
        if (!it.key().startsWith("COM") || env.contains(it.key()) || it.value().isEmpty() ||
            it.value().contains(QRegularExpression("[,;]")))
            continue;
        pairs << it.key() + '=' + it.value();
    }
    pairs.sort();
    return pairs.join(',');
}

void PortMap::setInProcess(const QString& name, Factory factory)
{
    if (factory)
        inProcessPorts().insert(comName(name), std::move(factory));
    else
        inProcessPorts().remove(comName(name));   // back to the device the map names
}

void PortMap::clearInProcess()
{
    inProcessPorts().clear();
}

PortMap::Factory PortMap::inProcess(const QString& name)
{
    return inProcessPorts().value(comName(name));
}

// ---- serial port ----

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::setPort(const QString& name)
{
    if (name != m_port && isOpen())
        close();
    m_port = name;
}

void SerialPort::setBaudRate(qint32 baud)
{
    m_baud = baud;
    if (m_transport)
        m_transport->setBaudRate(baud);
}

bool SerialPort::open()
{
    if (isOpen())
        return true;
    m_transport.reset();
    m_lastError.clear();
    if (m_port.isEmpty()) {
        m_lastError = "no port";
        return false;
    }
    if (auto factory = PortMap::inProcess(m_port))
        m_transport = factory();
    else
        m_transport = std::make_unique<DeviceTransport>(PortMap::devicePath(m_port));
    if (!m_transport)
        return false;
    connect(m_transport.get(), &SerialTransport::received, this, &SerialPort::dataReceived);
    connect(m_transport.get(), &SerialTransport::failed, this, [this](const QString& what) {
        m_lastError = what;
        emit errorOccurred(what);
    });
    if (!m_transport->open(m_baud)) {
        if (m_lastError.isEmpty())
            m_lastError = m_transport->errorString();
        m_transport.reset();
        return false;
    }
    // The kernel raised DTR and RTS with the open; the lines go to the client's states at
    // once. A device without modem lines (a pseudo-terminal) keeps working without them.
    m_dtr = m_dtrOnOpen;
    m_rts = m_rtsOnOpen;
    m_lineeImpostate = m_transport->setModemLines(m_dtr, m_rts);
    return true;
}

void SerialPort::close()
{
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
}

bool SerialPort::isOpen() const
{
    return m_transport && m_transport->isOpen();
}

qint64 SerialPort::sendData(const QByteArray& data)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("porta chiusa");
        return -1;
    }
    m_lastError.clear();
    const qint64 n = m_transport->write(data);
    if (n < 0 && m_lastError.isEmpty())
        m_lastError = m_transport->errorString();
    if (n > 0)
        ++m_writes;
    return n;
}

// ---- in-process pipe ----

qint64 PipeTransport::write(const QByteArray& data)
{
    if (!m_open)
        return -1;
    if (m_onWrite)
        m_onWrite(data);
    return data.size();
}

bool PipeTransport::setModemLines(bool dtr, bool rts)
{
    if (!m_open)
        return false;
    m_dtr = dtr;
    m_rts = rts;
    return true;
}

void PipeTransport::deliver(const QByteArray& data)
{
    if (m_open && !data.isEmpty())
        emit received(data);
}

} // namespace platform
