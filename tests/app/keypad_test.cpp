// The keypad program's messages over their local sockets.
#include "app/keypad.h"
#include "testutil.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Connects in the constructor and blocks up to 5 seconds. A constructor cannot use the fatal gtest
// assertions, so the outcome is left in ok, which each test checks before it sends.
struct Client {
    explicit Client(const QString& nome)
    {
        socket.connectToServer(TKeypadServer::socketPath(nome));
        ok = socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes)
    {
        // write() only queues the bytes. flush() pushes them out at once, so a partial record
        // really leaves as its own chunk.
        socket.write(bytes);
        socket.flush();
    }
    QLocalSocket socket;
    bool ok = false;
};

} // namespace

TEST(Keypad, SocketIsOwnerOnly)
{
    TKeypadServer server("TASTIERAPROVA", 1);
    ASSERT_TRUE(server.apri()) << server.errore().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(TKeypadServer::socketPath("TASTIERAPROVA")).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Masks out the owner's bits: mode 0600 gives 0 and passes, while 0660 would leave 060 and
    // fail.
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

TEST(Keypad, RecordsArriveWholeWhateverTheChunks)
{
    TKeypadServer server("TASTIERAPROVA", 7);
    ASSERT_TRUE(server.apri());
    QSignalSpy spy(&server, &TKeypadServer::messaggio);
    QSignalSpy dropped(&server, &TKeypadServer::scartato);
    Client c("TASTIERAPROVA");
    ASSERT_TRUE(c.ok);
    const QByteArray two = TKeypadServer::record(1, 350) + TKeypadServer::record(2, -42);
    const QByteArray third = TKeypadServer::record(1, 2147483647);
    // Two whole records travel with the first five bytes of a third. The server must deliver the
    // two at once and keep the five until the rest arrives, without reporting them as dropped.
    c.send(two + third.left(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() >= 2; }, 5000));
    c.send(third.mid(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() >= 3; }, 5000));
    EXPECT_EQ(spy[0], (QList<QVariant>{7, qint64(1), qint64(350)}));
    EXPECT_EQ(spy[1], (QList<QVariant>{7, qint64(2), qint64(-42)}));
    EXPECT_EQ(spy[2], (QList<QVariant>{7, qint64(1), qint64(2147483647)}));
    EXPECT_EQ(dropped.size(), 0);
}

TEST(Keypad, MalformedRecordsAreDroppedAndReported)
{
    TKeypadServer server("TASTIERAPROVA", 1);
    ASSERT_TRUE(server.apri());
    QSignalSpy spy(&server, &TKeypadServer::messaggio);
    QSignalSpy dropped(&server, &TKeypadServer::scartato);
    {
        Client c("TASTIERAPROVA");
        ASSERT_TRUE(c.ok);
        // 2^40 as the second number and -2^35 as the first do not fit in 32 bits, so both records
        // are dropped. The good record (2, 9) behind them must still arrive, which shows that
        // reading stays aligned after a drop.
        c.send(TKeypadServer::record(1, qint64(1) << 40) + TKeypadServer::record(-(qint64(1) << 35), 5)
               + TKeypadServer::record(2, 9) + QByteArray("\x01\x02\x03", 3));
        // Waiting for the good record first makes sure the server has read the data before the
        // client leaves. The three odd bytes are then the last of the three reports.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() >= 1; }, 5000));
        c.socket.disconnectFromServer();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped.size() >= 3; }, 5000));
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0], (QList<QVariant>{1, qint64(2), qint64(9)}));
    EXPECT_TRUE(dropped[2][0].toString().contains("3 byte incompleti")) << dropped[2][0].toString().toStdString();
}

TEST(Keypad, NameIsTakenOverFromAnEarlierServer)
{
    {
        TKeypadServer first("TASTIERAPROVA", 1);
        // The inner scope destroys this server before the same name is opened again.
        ASSERT_TRUE(first.apri());
    }
    TKeypadServer again("TASTIERAPROVA", 1);
    ASSERT_TRUE(again.apri()) << again.errore().toStdString();
    // A socket file whose server is gone (a killed run) does not block the next start.
    TKeypadServer second("TASTIERAPROVA", 1);
    EXPECT_TRUE(second.apri());
    QSignalSpy spy(&second, &TKeypadServer::messaggio);
    Client c("TASTIERAPROVA");
    ASSERT_TRUE(c.ok);
    c.send(TKeypadServer::record(1, 1));
    // The record must reach the server that opened the name last, although again is still in
    // scope.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, 5000));
}
