#pragma once
// A brake-line pressure sensor line: listens on its own serial port (57600 baud) and
// keeps the latest value of the first line (identifier "92") and of any other. It never
// sends. Every received chunk is logged, raw, to ComPressure.log in `logFolder` (the
// program folder unless the owner says otherwise). Frame layout: pressurecodec.h.

#include "instruments/pressurecodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {
class SerialPort;
}

class TConnectPressureSensor : public QObject {
    Q_OBJECT

public:
    explicit TConnectPressureSensor(QObject* owner = nullptr);
    ~TConnectPressureSensor() override;
    TConnectPressureSensor(const TConnectPressureSensor&) = delete;
    TConnectPressureSensor& operator=(const TConnectPressureSensor&) = delete;

    // The sensor's serial port, owned by the sensor object.
    platform::SerialPort* const FCOMPORT;

    bool TASTIERAATTIVA = false;   // set at every closed frame
    double Pressione = 0;          // latest value of identifier "92"
    double Pressione2 = 0;         // latest value of any other identifier
    QString logFolder;

    // Opens "\\.\" + PORTA at the given baud rate, then waits, with the user interface
    // live, until the port reports open or 6 s have passed. The result is the open's.
    bool OpenPort(const QString& PORTA, int BAUDERATE);
    // Closes the port; true when it is closed afterwards.
    bool ClosePort();
    bool IsConnected() const;

    // The serial port's receive event.
    void COMReceiveData(const QByteArray& data);
    // Logs the chunk and decodes the frames it closes.
    void ANALIZZA_DATO(QByteArrayView DATO);

private:
    pressurecodec::Assembler m_assembler;
};
