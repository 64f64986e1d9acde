#include "instruments/connectpressuresensor.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/serialport.h"

namespace {
constexpr auto kPressureLog = "ComPressure.log";
constexpr qint64 kOpenWaitMs = 6000;
} // namespace

TConnectPressureSensor::TConnectPressureSensor(QObject* owner)
    : QObject(owner), FCOMPORT(new platform::SerialPort(this)), logFolder(platform::dataFolder())
{
    FCOMPORT->setEnableDTROnOpen(true);
    FCOMPORT->setCheckLineStatus(false);
    connect(FCOMPORT, &platform::SerialPort::dataReceived, this, &TConnectPressureSensor::COMReceiveData);
    // A fault of the line (adapter unplugged, peer gone) is logged beside the raw chunks:
    // the port closes on it, and the last pressures would otherwise stay shown, unexplained.
    connect(FCOMPORT, &platform::SerialPort::errorOccurred, this,
            [this](const QString& what) { ScriviLog(logFolder, kPressureLog, "ERRORE I/O: " + what); });
}

TConnectPressureSensor::~TConnectPressureSensor()
{
    FCOMPORT->close();
}

bool TConnectPressureSensor::OpenPort(const QString& PORTA, int BAUDERATE)
{
    FCOMPORT->setPort("\\\\.\\" + PORTA);
    FCOMPORT->setBaudRate(BAUDERATE);
    const bool opened = FCOMPORT->open();
    platform::clock().wait(kOpenWaitMs, [this] { return FCOMPORT->isOpen(); });
    return opened;
}

bool TConnectPressureSensor::ClosePort()
{
    FCOMPORT->close();
    return !FCOMPORT->isOpen();
}

bool TConnectPressureSensor::IsConnected() const
{
    return FCOMPORT->isOpen();
}

void TConnectPressureSensor::COMReceiveData(const QByteArray& data)
{
    ANALIZZA_DATO(data);
}

void TConnectPressureSensor::ANALIZZA_DATO(QByteArrayView DATO)
{
    // The chunk's bytes go to the log as they came (the log is written in Windows-1252).
    ScriviLog(logFolder, kPressureLog, "RISPOSTA:" + platform::cp1252::decode(DATO.toByteArray()));
    for (const QByteArray& frame : m_assembler.feed(DATO)) {
        TASTIERAATTIVA = true;
        const auto reading = pressurecodec::decode(frame);
        if (!reading)
            continue;   // no value, or no number: both values stay
        if (reading->id == pressurecodec::kFirstLineId)
            Pressione = reading->value;
        else
            Pressione2 = reading->value;
    }
}
