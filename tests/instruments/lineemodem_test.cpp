// The modem lines each device client leaves on its line after opening it, through the
// platform serial port on an in-process line that raises DTR and RTS at every open, as the
// kernel does: the controller board's, the plate boards' and the bootloader's lines go low
// before the first request; the pressure sensor's and the pedal meter's stay raised.
#include "instruments/bootloader.h"
#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A line that records, with each request written on it, the states of DTR and RTS then.
class LineaOsservata {
public:
    struct Scrittura {
        QByteArray byte;
        bool dtr = false;
        bool rts = false;
    };

    explicit LineaOsservata(const QString& com) : m_com(com)
    {
        platform::PortMap::setInProcess(com, [this] {
            auto t = std::make_unique<platform::PipeTransport>([this](const QByteArray& d) {
                scritture.append({d, pipe->dataTerminalReady(), pipe->requestToSend()});
            });
            pipe = t.get();
            return t;
        });
    }
    ~LineaOsservata() { platform::PortMap::setInProcess(m_com, {}); }
    LineaOsservata(const LineaOsservata&) = delete;
    LineaOsservata& operator=(const LineaOsservata&) = delete;

    QList<Scrittura> scritture;
    QPointer<platform::PipeTransport> pipe;

private:
    QString m_com;
};

class VistaLinee : public TBootloaderVista {
public:
    void stato(const QString& testo) override { testi << testo; }
    QStringList testi;
};

// A firmware image of one row, for the update to get as far as its first request.
QByteArray immagineDiUnaRiga()
{
    QByteArray riga = QByteArray::fromHex("000014" "0020") + QByteArray(32, '\x11');
    quint8 somma = 0;
    for (const char c : riga)
        somma = static_cast<quint8>(somma + static_cast<quint8>(c));
    riga.append(static_cast<char>(static_cast<quint8>(0 - somma)));
    return "1E9602A90000\r\n:" + riga.toHex().toUpper() + "\r\n";
}

} // namespace

TEST(LineeModem, EachClientLeavesTheLinesItsDeviceWantsAfterOpening)
{
    platform::ManualClock clk;
    platform::ScopedClock usa(clk);
    platform::DialogScript dialoghi;
    const QString cartella = testutil::freshDir(QStringLiteral("lineemodem"));

    struct Cliente {
        const char* nome;
        // Opens the client's port on COM5 (and sends a request when the client sends any);
        // gives the port.
        std::function<platform::SerialPort*()> apri;
        bool dtr, rts;
        bool scrive;
    };
    std::unique_ptr<TconnectScheda> scheda;
    std::unique_ptr<TConnectPIASTRE> piastre;
    std::unique_ptr<TconnectScheda> schedaBoot;
    std::unique_ptr<TBootloader> boot;
    std::unique_ptr<TConnectPressureSensor> pressione;
    std::unique_ptr<TconnectPed> pedalometro;
    VistaLinee vista;
    const Cliente clienti[] = {
        {"controller board", [&] {
             scheda = std::make_unique<TconnectScheda>();
             scheda->logFolder = cartella;
             scheda->settaCom(115200, QStringLiteral("\\\\.\\COM5"));
             scheda->connettiSeriale();
             scheda->leggiVersione(QStringLiteral("1"));
             return scheda->FCommPortDriver.get();
         },
         false, false, true},
        {"plate boards", [&] {
             piastre = std::make_unique<TConnectPIASTRE>();
             piastre->logFolder = cartella;
             EXPECT_TRUE(piastre->OPENCOM(QStringLiteral("COM5")));
             piastre->INVIA_COMANDO(piastre->CREA_DOMANDA(1, "P"));
             return piastre->com.get();
         },
         false, false, true},
        {"bootloader", [&] {
             // The board's own link on another line; the bootloader's on COM5.
             schedaBoot = std::make_unique<TconnectScheda>();
             schedaBoot->logFolder = cartella;
             schedaBoot->settaCom(115200, QStringLiteral("\\\\.\\COM6"));
             schedaBoot->connettiSeriale();
             boot = std::make_unique<TBootloader>();
             boot->logFolder = cartella;
             testutil::writeFile(cartella + "/upd.cyacd", immagineDiUnaRiga());
             EXPECT_FALSE(boot->bootloader(*schedaBoot, QStringLiteral("4"), QStringLiteral("\\\\.\\COM5"),
                                           cartella + "/upd.cyacd", vista));
             return boot->portaSeriale.get();
         },
         false, false, true},
        {"pressure sensor", [&] {
             pressione = std::make_unique<TConnectPressureSensor>();
             pressione->logFolder = cartella;
             EXPECT_TRUE(pressione->OpenPort(QStringLiteral("COM5"), 57600));
             return pressione->FCOMPORT;
         },
         true, true, false},
        {"pedal meter", [&] {
             pedalometro = std::make_unique<TconnectPed>();
             pedalometro->logFolder = cartella;
             pedalometro->settaComPedalometro(9600, QStringLiteral("\\\\.\\COM5"));
             pedalometro->connettiSerialePedalometro();
             return pedalometro->FCommPortDriverPed;
         },
         true, true, false},
    };
    LineaOsservata bootScheda(QStringLiteral("COM6"));
    for (const Cliente& c : clienti) {
        SCOPED_TRACE(c.nome);
        LineaOsservata linea(QStringLiteral("COM5"));
        platform::SerialPort* porta = c.apri();
        if (c.scrive) {
            ASSERT_FALSE(linea.scritture.isEmpty()) << vista.testi.join('\n').toStdString();
            for (const auto& s : linea.scritture) {
                EXPECT_EQ(s.dtr, c.dtr) << s.byte.toHex().toStdString();
                EXPECT_EQ(s.rts, c.rts) << s.byte.toHex().toStdString();
            }
        }
        // The bootloader closes its port at the end of the update; the others keep theirs.
        if (porta->isOpen()) {
            ASSERT_TRUE(linea.pipe);
            EXPECT_EQ(linea.pipe->dataTerminalReady(), c.dtr);
            EXPECT_EQ(linea.pipe->requestToSend(), c.rts);
            EXPECT_EQ(porta->dataTerminalReady(), c.dtr);
            EXPECT_EQ(porta->requestToSend(), c.rts);
            porta->close();
        }
    }
    // The bootloader's board command went out on the board's own line, also with both low.
    ASSERT_FALSE(bootScheda.scritture.isEmpty());
    for (const auto& s : bootScheda.scritture)
        EXPECT_FALSE(s.dtr || s.rts);
}
