/*
 * Checks how PortMap turns COM names into devices and how SerialPort opens, sets its modem lines,
 * carries bytes and fails. A port gets a COM name or a path, and the name leads to a device
 * through TARVISK_PORTS or to a PipeTransport made by a registered factory. Bytes sent come out at
 * the far end, a pseudo-terminal or the pipe's callback, and bytes written there come back as
 * dataReceived. Waits go through the platform clock, manual in the last test. The variable and the
 * factories outlive a test's objects, so a test that sets one removes it again.
 */
#include "benchsim/pty.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QPointer>
#include <gtest/gtest.h>

using platform::PortMap;
using platform::SerialPort;

TEST(PortMap, NamesAndPaths)
{
    EXPECT_EQ(PortMap::comName("\\\\.\\COM3"), "COM3");
    EXPECT_EQ(PortMap::comName("com12"), "COM12");
    EXPECT_EQ(PortMap::comName("/dev/ttyUSB0"), "/dev/ttyUSB0");
    qputenv("TARVISK_PORTS", "COM1=/dev/pts/5;COM4=/dev/ttyUSB1");
    EXPECT_EQ(PortMap::devicePath("\\\\.\\COM1"), "/dev/pts/5");
    EXPECT_EQ(PortMap::devicePath("COM4"), "/dev/ttyUSB1");
    // COM3 has no entry in the variable, so the number less one gives the ttyS device: 3 becomes
    // ttyS2.
    EXPECT_EQ(PortMap::devicePath("COM3"), "/dev/ttyS2");
    EXPECT_EQ(PortMap::devicePath("/dev/ttyACM0"), "/dev/ttyACM0");
    qunsetenv("TARVISK_PORTS");
}

TEST(SerialPort, ExchangesBytesWithAPseudoTerminal)
{
    benchsim::Pty pty;
    ASSERT_TRUE(pty.isValid());
    qputenv("TARVISK_PORTS", QString("COM7=%1").arg(pty.slavePath()).toLocal8Bit());
    SerialPort port;
    port.setPort("\\\\.\\COM7");
    port.setBaudRate(115200);
    port.setEnableDTROnOpen(true);   // a pseudo-terminal refuses DTR; open must still work
    ASSERT_TRUE(port.open()) << port.lastError().toStdString();
    qunsetenv("TARVISK_PORTS");

    QByteArray atDevice, atClient;
    // Bytes may come in several pieces, so both receivers append and the waits look at the total
    // size.
    QObject::connect(&pty, &benchsim::Pty::received, [&](const QByteArray& d) { atDevice += d; });
    QObject::connect(&port, &SerialPort::dataReceived, [&](const QByteArray& d) { atClient += d; });

    // 11 bytes, with 00, ff and 0d 0a among them: a line that translated line ends would fail the
    // comparison.
    const QByteArray frame = QByteArray::fromHex("1002015657100300ff0d0a");
    EXPECT_EQ(port.sendData(frame), frame.size());
    // The wait ends on at least the expected size; surplus bytes are then caught by the equality
    // check.
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return atDevice.size() >= frame.size(); }));
    EXPECT_EQ(atDevice, frame);

    pty.write(QByteArray::fromHex("10020000001003"));
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return atClient.size() >= 7; }));
    EXPECT_EQ(atClient, QByteArray::fromHex("10020000001003"));

    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.sendData("x"), -1);
}

// The kernel raises DTR and RTS whenever it opens a line (the in-process line does the
// same); right after the open the port puts each in the state its client asked for, at
// every open, and says which states it set.
TEST(SerialPort, ModemLinesAfterOpeningAreTheClientsOnes)
{
    struct Caso {
        bool dtr, rts;
    };
    const Caso casi[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    // Ownership goes to the caller of the factory. The QPointer only watches and turns null when
    // the transport is deleted, so a dead pipe fails the ASSERT instead of being read.
    QPointer<platform::PipeTransport> pipe;
    PortMap::setInProcess("COM3", [&] {
        auto t = std::make_unique<platform::PipeTransport>(nullptr);
        pipe = t.get();
        return t;
    });
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << "DTR " << c.dtr << " RTS " << c.rts);
        SerialPort port;
        port.setPort("\\\\.\\COM3");
        port.setEnableDTROnOpen(c.dtr);
        port.setEnableRTSOnOpen(c.rts);
        // The second round reopens the same port after close has dropped both lines, so the
        // requested states must be applied anew.
        for (int apertura = 1; apertura <= 2; ++apertura) {
            ASSERT_TRUE(port.open());
            ASSERT_TRUE(pipe);
            EXPECT_EQ(pipe->dataTerminalReady(), c.dtr);
            EXPECT_EQ(pipe->requestToSend(), c.rts);
            EXPECT_EQ(port.dataTerminalReady(), c.dtr);
            EXPECT_EQ(port.requestToSend(), c.rts);
            EXPECT_TRUE(port.modemLinesSet());
            port.close();
            EXPECT_FALSE(port.dataTerminalReady());
            EXPECT_FALSE(port.requestToSend());
        }
    }
    // The factory captures the local pipe by reference and must not stay registered after the test
    // returns.
    PortMap::clearInProcess();
}

// A pseudo-terminal has no modem lines: a port that wants them low opens all the same,
// reports the states it set and that the device did not take them, raises no fault of
// the line, and carries bytes.
TEST(SerialPort, APseudoTerminalWithoutModemLinesOpensWithoutAFault)
{
    benchsim::Pty pty;
    ASSERT_TRUE(pty.isValid());
    qputenv("TARVISK_PORTS", QString("COM7=%1").arg(pty.slavePath()).toLocal8Bit());
    SerialPort port;
    QStringList guasti;
    QObject::connect(&port, &SerialPort::errorOccurred, [&](const QString& w) { guasti << w; });
    port.setPort("COM7");
    port.setBaudRate(460800);
    port.setEnableDTROnOpen(false);
    port.setEnableRTSOnOpen(false);
    // The result is kept so that the variable is unset before a failed ASSERT can leave the test.
    const bool aperta = port.open();
    qunsetenv("TARVISK_PORTS");
    ASSERT_TRUE(aperta) << port.lastError().toStdString();
    EXPECT_FALSE(port.dataTerminalReady());
    EXPECT_FALSE(port.requestToSend());
    EXPECT_FALSE(port.modemLinesSet());
    EXPECT_TRUE(port.lastError().isEmpty()) << port.lastError().toStdString();
    QByteArray atDevice;
    QObject::connect(&pty, &benchsim::Pty::received, [&](const QByteArray& d) { atDevice += d; });
    EXPECT_EQ(port.sendData("P"), 1);
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return !atDevice.isEmpty(); }));
    EXPECT_EQ(atDevice, "P");
    EXPECT_TRUE(guasti.isEmpty()) << guasti.join('\n').toStdString();
}

TEST(SerialPort, OpenFailsOnAMissingDevice)
{
    SerialPort port;
    port.setPort("/nonexistent/ttyX");
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPort, InProcessPipeUnderTheManualClock)
{
    platform::ManualClock clock;
    platform::ScopedClock use(clock);
    QPointer<platform::PipeTransport> pipe;
    QByteArray atDevice;
    PortMap::setInProcess("COM2", [&] {
        auto t = std::make_unique<platform::PipeTransport>([&](const QByteArray& d) {
            atDevice += d;
            // The answer is booked, not delivered inside the send; pipe is read when the event
            // runs.
            clock.scheduleIn(5, [&] { pipe->deliver("ACK"); });
        });
        pipe = t.get();
        return t;
    });
    SerialPort port;
    port.setPort("COM2");
    ASSERT_TRUE(port.open());
    QByteArray got;
    QObject::connect(&port, &SerialPort::dataReceived, [&](const QByteArray& d) { got += d; });
    port.sendData("Q");
    EXPECT_TRUE(clock.wait(100, [&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, "ACK");
    // The wait stops at the answer, 5 ms on from 0, and does not use up its 100 ms.
    EXPECT_EQ(clock.nowMs(), 5);
    EXPECT_EQ(atDevice, "Q");
    PortMap::clearInProcess();
}
