// What every simulated device shares: the in-process line that carries or loses its
// bytes, and the readings the talking devices send on their own from the scenario.

#include "benchsim/controllerboard.h"
#include "benchsim/pedalmeter.h"
#include "benchsim/pressuresensor.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>

using benchsim::PedalMeter;
using benchsim::PressureSensor;

namespace {

// A client port on a COM name, collecting what it receives.
struct Client {
    platform::SerialPort port;
    // Grows over the whole life of the client and is not cleared, so one comparison at the end
    // checks both which sends arrived and their order.
    QByteArray received;

    // Sets up the port but leaves it closed: each test opens it when its case calls for it. The
    // lambda keeps this object's address, so a Client has to stay where it was built.
    Client(const QString& com, qint32 baud)
    {
        port.setPort(com);
        port.setBaudRate(baud);
        QObject::connect(&port, &platform::SerialPort::dataReceived, [this](const QByteArray& d) { received += d; });
    }
};

// What a device transmits, with the clock time of each send.
struct Wire {
    QList<QPair<qint64, QByteArray>> sends;

    // The connection names no receiver object, so it lasts as long as the device: the device must
    // not transmit once its Wire is gone.
    explicit Wire(benchsim::SerialDevice& device)
    {
        // The slot runs directly inside the emission, so the time stored is the clock's at that
        // very send, even in the middle of a long advance.
        QObject::connect(&device, &benchsim::SerialDevice::transmit,
                         [this](const QByteArray& b) { sends << qMakePair(platform::clock().nowMs(), b); });
    }
};

} // namespace

TEST(InProcessLine, CarriesOnlyAtTheDevicesBaudRate)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    PedalMeter meter;
    PressureSensor sensors;
    benchsim::ControllerBoardLine boards;
    struct Row {
        const char* what;
        benchsim::SerialDevice* device;
        qint32 portBaud;
        bool carried;
    };
    const Row rows[] = {
        {"meter at 9600", &meter, 9600, true},
        {"meter at 57600", &meter, 57600, false},
        {"sensors at 57600", &sensors, 57600, true},
        {"sensors at 9600", &sensors, 9600, false},
        {"boards at 115200", &boards, 115200, true},
        {"boards at 9600", &boards, 9600, true},   // the boards talk at the client's rate
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Line and client live for one row only, which frees the name COM3 for the next row, while
        // the devices stay.
        benchsim::InProcessLine line("COM3", *r.device);
        Client client("COM3", r.portBaud);
        ASSERT_TRUE(client.port.open());
        // Each device serves two rows and its counters run on, so the checks below compare
        // differences from here.
        const qint64 sent = r.device->bytesSent();
        const qint64 lost = r.device->bytesLost();
        r.device->send("abc");
        EXPECT_EQ(client.received, r.carried ? QByteArray("abc") : QByteArray());
        EXPECT_EQ(r.device->bytesSent() - sent, r.carried ? 3 : 0);
        EXPECT_EQ(r.device->bytesLost() - lost, r.carried ? 0 : 3);
    }
}

TEST(InProcessLine, LosesBytesWhileThePortIsClosedOrAtAnotherRate)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    PressureSensor sensors;
    sensors.send("no line");
    EXPECT_EQ(sensors.bytesLost(), 7);

    // Held by pointer so that the line can be removed midway while device and client live on.
    auto line = std::make_unique<benchsim::InProcessLine>("COM3", sensors);
    Client client("COM3", PressureSensor::kBaudRate);
    sensors.send("1");   // not opened yet
    ASSERT_TRUE(client.port.open());
    sensors.send("2");
    client.port.setBaudRate(9600);
    sensors.send("3");
    client.port.setBaudRate(PressureSensor::kBaudRate);
    sensors.send("4");
    client.port.close();
    sensors.send("5");
    // Opened again so that the missing line alone accounts for the loss of "6".
    ASSERT_TRUE(client.port.open());
    line.reset();        // the line gone, the device sends into nothing
    sensors.send("6");
    // "2" and "4" met an open port at the right rate. "1", "3", "5" and "6" are lost for good:
    // none is delivered late when the port opens or the rate returns.
    EXPECT_EQ(client.received, "24");
    EXPECT_EQ(sensors.bytesSent(), 2);
    EXPECT_EQ(sensors.bytesLost(), 7 + 4);
}

TEST(TalkingDevices, PedalReadingsFollowTheScenarioEveryPeriod)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    PedalMeter meter;
    Wire wire(meter);
    // Rises by 10 per ms: 500 at 50 ms, 1000 at 100 ms, and the last value holds from there on.
    meter.scenario().set(benchsim::quantity::pedale1, benchsim::Curve{{0, 0}, {100, 1000}});
    meter.setPedals(0, 77);   // pedal 2 has no curve and keeps this value
    meter.startReadings(50);
    meter.startReadings(50);  // starting again does not double the readings
    EXPECT_TRUE(meter.sendingReadings());
    clk.advance(49);
    EXPECT_TRUE(wire.sends.isEmpty());
    // One advance from 49 to 150 ms passes three periods, and each reading still goes out at its
    // own due time.
    clk.advance(101);
    ASSERT_EQ(wire.sends.size(), 3);
    EXPECT_EQ(wire.sends[0], qMakePair(qint64(50), PedalMeter::binaryFrame(500, 77)));
    EXPECT_EQ(wire.sends[1], qMakePair(qint64(100), PedalMeter::binaryFrame(1000, 77)));
    EXPECT_EQ(wire.sends[2], qMakePair(qint64(150), PedalMeter::binaryFrame(1000, 77)));
    // The value taken from the scenario also becomes the meter's own.
    EXPECT_EQ(meter.pedal1(), 1000);

    meter.stopReadings();
    EXPECT_FALSE(meter.sendingReadings());
    clk.advance(500);
    EXPECT_EQ(wire.sends.size(), 3);

    // Text frames, and values clamped to the four digits they carry.
    meter.setFrameKind(PedalMeter::FrameKind::Text);
    // Pedal 1 keeps its curve, long past its end by now, hence 1000 beside the clamped 9999. Both
    // frames leave in a single send.
    meter.scenario().set(benchsim::quantity::pedale2, 12345);
    meter.startReadings(10);
    clk.advance(10);
    ASSERT_EQ(wire.sends.size(), 4);
    EXPECT_EQ(wire.sends[3].second, PedalMeter::textFrame("F1 1000") + PedalMeter::textFrame("F2 9999"));
}

TEST(TalkingDevices, PressureReadingsOfEverySensorFromTheScenario)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    PressureSensor sensors;   // 92 and 91
    Wire wire(sensors);
    sensors.scenario().set(benchsim::quantity::pressione("92"), benchsim::Curve{{0, 0}, {200, 2000}});
    sensors.setValue("91", 50);   // no curve: its own value
    sensors.startReadings(100);
    clk.advance(100);
    // One period gives one send per sensor, 91 before 92; the curve of 92 is halfway, at 1000.
    ASSERT_EQ(wire.sends.size(), 2);
    EXPECT_EQ(wire.sends[0].second, "#91&50@");
    EXPECT_EQ(wire.sends[1].second, "#92&1000@");
    EXPECT_EQ(sensors.value("92"), 1000);
}

TEST(TalkingDevices, PendingReadingsGoWithTheDevice)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    {
        // The meter dies at the end of this block, before the clock, with both periodic readings
        // and a played sequence still scheduled.
        PedalMeter meter;
        meter.startReadings(10);
        meter.play({{1, 2}, {3, 4}}, 10);
    }
    EXPECT_FALSE(clk.hasPending());
    // A callback left behind would run here on the destroyed meter.
    clk.advance(100);
}
