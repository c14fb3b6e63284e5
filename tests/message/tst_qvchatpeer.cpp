// The local chat peer: echo, lines from standard input with escapes, the raw
// log, loopback only, and a busy port.
#include "chatpeer.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

namespace {

// TCP may deliver the bytes in several pieces, so this collects until size is reached or five
// seconds in total have passed. The result can be shorter after a timeout, or longer if more had
// arrived; comparing it with the full expected bytes catches both.
QByteArray readAtLeast(QTcpSocket &socket, int size)
{
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    while (bytes.size() < size && !deadline.hasExpired()) {
        // Wait only when nothing is buffered, since waitForReadyRead() reports new data and would
        // sit out the deadline over bytes already here.
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(int(deadline.remainingTime()));
        bytes += socket.readAll();
    }
    return bytes;
}

// True means that the connection is established, not that the peer has already accepted and
// registered the client.
bool connectTo(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

} // namespace

class TestQvChatPeer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void echoesEachSenderAndLogsRawBytes();
    void stdinLinesReachEveryClient_data();
    void stdinLinesReachEveryClient();
    void listensOnLoopbackOnlyAndReportsABusyPort();
};

void TestQvChatPeer::echoesEachSenderAndLogsRawBytes()
{
    ChatPeer peer;
    QVERIFY2(peer.start({QStringLiteral("--echo")}), qPrintable(peer.errorString()));
    QTcpSocket a, b;
    QVERIFY(connectTo(a, peer.port()));
    QVERIFY(connectTo(b, peer.port()));

    // The length is given because the data starts with a NUL, where a plain C string would end.
    // The last two bytes are an unfinished UTF-8 character, so a detour through text would change
    // them.
    const QByteArray binary("\x00\xff\xfe\r\n\xe4\xbd", 7);
    a.write(binary);
    QCOMPARE(readAtLeast(a, binary.size()), binary);
    b.write("abc");
    QCOMPARE(readAtLeast(b, 3), QByteArray("abc"));
    // Nothing of a's arrival went to b, and the reverse.
    QVERIFY(!a.waitForReadyRead(200));
    QCOMPARE(b.bytesAvailable(), 0);
    // The log fills in its own time, hence the retry. The order is certain because a's echo was
    // read before b wrote.
    QTRY_COMPARE(peer.received(), binary + "abc");

    // Without --echo nothing comes back, yet everything is logged.
    ChatPeer quiet;
    QVERIFY2(quiet.start(), qPrintable(quiet.errorString()));
    QTcpSocket c;
    QVERIFY(connectTo(c, quiet.port()));
    c.write("hello");
    // Once the log has the bytes, the peer has handled them, so the silence checked next is not
    // mere slowness.
    QTRY_COMPARE(quiet.received(), QByteArray("hello"));
    QVERIFY(!c.waitForReadyRead(200));
}

void TestQvChatPeer::stdinLinesReachEveryClient_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("hello") << QByteArray("hello");
    QTest::newRow("utf8") << QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd") << QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd");
    // Hex digits are taken in upper and lower case.
    QTest::newRow("hex escapes") << QByteArray("a\\xE4\\xbd") << QByteArray("a\xe4\xbd");
    QTest::newRow("nul and line end") << QByteArray("\\x00\\x0a") << QByteArray("\x00\n", 2);
    // The line holds two backslashes. The first escapes the second, so xE4 stays text instead of
    // becoming one byte.
    QTest::newRow("backslash") << QByteArray("a\\\\xE4") << QByteArray("a\\xE4");
    QTest::newRow("bad escape kept") << QByteArray("\\xZZ\\q") << QByteArray("\\xZZ\\q");
    QTest::newRow("carriage return dropped") << QByteArray("line\r") << QByteArray("line");
}

void TestQvChatPeer::stdinLinesReachEveryClient()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, bytes);
    ChatPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    QTcpSocket a, b;
    QVERIFY(connectTo(a, peer.port()));
    QVERIFY(connectTo(b, peer.port()));
    // The peer accepts in its own time: make sure both are served before the line.
    a.write("x");
    b.write("y");
    // Just the size is compared, as x and y may arrive in either order.
    QTRY_COMPARE(peer.received().size(), 2);
    peer.sendLine(line);
    QCOMPARE(readAtLeast(a, bytes.size()), bytes);
    QCOMPARE(readAtLeast(b, bytes.size()), bytes);
}

void TestQvChatPeer::listensOnLoopbackOnlyAndReportsABusyPort()
{
    ChatPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    // The listening socket is bound to 127.0.0.1, not to every address.
    QProcess probe;
    // Lists listening TCP sockets with numeric addresses and no header line, filtered to the
    // peer's port.
    probe.start(QStringLiteral("ss"), {QStringLiteral("-ltnH"), QStringLiteral("sport = :%1").arg(peer.port())});
    QVERIFY(probe.waitForFinished(5000));
    const QByteArray listing = probe.readAllStandardOutput();
    const QList<QByteArray> fields = listing.simplified().split(' ');
    // State, receive and send queues, then the local address.
    QVERIFY2(fields.size() >= 4, listing.constData());
    QCOMPARE(fields[3], "127.0.0.1:" + QByteArray::number(peer.port()));

    QProcess second;
    // The first peer still holds the port here, so the second program has to give up with exit
    // code 1 and name the address.
    second.start(ChatPeer::programPath(), {QStringLiteral("--port"), QString::number(peer.port())});
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardError().contains("cannot listen on 127.0.0.1:" + QByteArray::number(peer.port())));
}

QTEST_GUILESS_MAIN(TestQvChatPeer)
#include "tst_qvchatpeer.moc"
