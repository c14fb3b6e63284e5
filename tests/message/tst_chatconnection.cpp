// The chat connection without any window: what arrives becomes rows (decoded
// across arrivals, cut to the row limit), a flooding peer is held back by the
// bounded buffer, sending writes exactly the text's bytes, and the port.
#include "localpeer.h"

#include "base/globalconst.h"
#include "controller/message/interface/chatconnection.h"

#include <QSignalSpy>
#include <QtTest>

// Drives a ChatConnection against a LocalPeer over a real socket, and calls the static chatPort()
// and splitRows() without one. The live tests keep one order: the peer listens, connectTo() puts
// its port in the global constants and opens the connection, and only then do bytes flow.
// QV_CHAT_PORT lives in globalconst() and outlasts a test, so connectTo() sets it anew each time.
class TestChatConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { globalconst().resetToBuiltins(); }
    void portFromTheRegistry_data();
    void portFromTheRegistry();
    void rowsNeverSplitACharacter_data();
    void rowsNeverSplitACharacter();
    void arrivalsBecomeRows_data();
    void arrivalsBecomeRows();
    void floodIsHeldBackAndArrivesWhole();
    void sendingWritesExactBytesOnlyWhenConnected();

private:
    // A connection to `peer`, connected.
    static bool connectTo(LocalPeer &peer, ChatConnection &chat)
    {
        // The port is known only after listen() has succeeded, so callers listen before coming
        // here.
        globalconst().set("QV_CHAT_PORT", QString::number(peer.port()));
        chat.open();
        // Accepting on the peer's side and reaching the connected state on ours are separate
        // events, so both are awaited. A timeout gives false, which the caller's QVERIFY turns
        // into a failure.
        return peer.waitForClient() && QTest::qWaitFor([&] { return chat.isConnected(); }, 5000);
    }
};

void TestChatConnection::portFromTheRegistry_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("port");
    QTest::newRow("a port") << "7001" << 7001;
    QTest::newRow("none") << "" << 6666;
    QTest::newRow("zero") << "0" << 6666;
    // One past the largest 16-bit port; cut down to 16 bits it would become 0.
    QTest::newRow("beyond the range") << "65536" << 6666;
    // Refused as a whole: the leading 66 must not be taken as the port.
    QTest::newRow("not a number") << "66a" << 6666;
}

void TestChatConnection::portFromTheRegistry()
{
    QFETCH(QString, value);
    QFETCH(int, port);
    globalconst().set("QV_CHAT_PORT", value);
    QCOMPARE(int(ChatConnection::chatPort()), port);
}

void TestChatConnection::rowsNeverSplitACharacter_data()
{
    // One character but two UTF-16 units, and the limits below count units.
    const QString smile = QString::fromUtf8("😀");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("fits") << "abc" << 3 << QStringList{"abc"};
    QTest::newRow("even cut") << "abcdef" << 2 << QStringList{"ab", "cd", "ef"};
    // The units are a, b, high, low, c. A cut after 3 would part high from low, so the first row
    // ends after 2 and the second takes the remaining 3.
    QTest::newRow("pair at the cut moves on") << ("ab" + smile + "c") << 3 << QStringList{"ab", smile + "c"};
    QTest::newRow("pair at the end of a cut") << (smile + smile) << 3 << QStringList{smile, smile};
    // No text gives no rows, not one empty row.
    QTest::newRow("empty") << "" << 4 << QStringList{};
}

void TestChatConnection::rowsNeverSplitACharacter()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, rows);
    QCOMPARE(ChatConnection::splitRows(text, limit), rows);
}

void TestChatConnection::arrivalsBecomeRows_data()
{
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one arrival, one row") << QList<QByteArray>{"hello"} << QStringList{"hello"};
    // 你 is E4 BD A0. The first arrival yields "a" at once while two bytes wait for the third. The
    // literal is broken before "b" because b would be read as another hex digit.
    QTest::newRow("character split between arrivals") << QList<QByteArray>{"a\xe4\xbd", "\xa0"
                                                                                        "b"}
                                                      << QStringList{"a", "你b"};
    QTest::newRow("arrival completing no character adds none")
        << QList<QByteArray>{"\xf0\x9f", "\x98", "\x80"} << QStringList{"😀"};
    // Neither FF nor C0 can occur in valid UTF-8, so each becomes one U+FFFD; the C0 at the end is
    // not held back as the start of a character.
    QTest::newRow("invalid bytes") << QList<QByteArray>{"x\xff"
                                                        "y\xc0"}
                                   << QStringList{"x\uFFFDy\uFFFD"};
    QTest::newRow("longer than a row") << QList<QByteArray>{QByteArray(ChatConnection::kMaxRowChars + 10, 'z')}
                                       << QStringList{QString(ChatConnection::kMaxRowChars, 'z'), QString(10, 'z')};
}

void TestChatConnection::arrivalsBecomeRows()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QStringList, expected);
    LocalPeer peer;
    QVERIFY(peer.listen());
    ChatConnection chat;
    QSignalSpy rows(&chat, &ChatConnection::rowArrived);
    QVERIFY(connectTo(peer, chat));
    for (const QByteArray &arrival : arrivals) {
        peer.sendArrival(arrival);
        // Each arrival is read before the next is sent.
        QTRY_COMPARE(chat.socket()->bytesAvailable(), 0);
        // Zero bytes available may also mean that nothing has come in yet, so this pause gives the
        // arrival time to be delivered. Two arrivals read together would make one row, "a你b"
        // instead of "a" and "你b".
        QTest::qWait(20);
    }
    QTRY_COMPARE(rows.size(), expected.size());
    QStringList got;
    for (const auto &row : rows)
        got << row.first().toString();
    QCOMPARE(got, expected);
}

void TestChatConnection::floodIsHeldBackAndArrivesWhole()
{
    LocalPeer peer;
    QVERIFY(peer.listen());
    ChatConnection chat;
    QVERIFY(connectTo(peer, chat));
    // Far more than the buffer, in one go, of characters of every width.
    QByteArray flood;
    // Whole phrases are added, so the flood ends on a character boundary and is at least four
    // buffers long.
    while (flood.size() < 4 * ChatConnection::kReadBufferBytes)
        flood += QStringLiteral("flood 洪水 ü 😀 ").toUtf8();
    qint64 mostHeld = 0;
    int longestRow = 0;
    QString got;
    connect(&chat, &ChatConnection::rowArrived, this, [&](const QString &row) {
        // Sampled at each row, while the flood is still coming in, because the amount held is back
        // to nothing at the end.
        mostHeld = qMax(mostHeld, chat.socket()->bytesAvailable());
        longestRow = qMax(longestRow, int(row.size()));
        got += row;
    });
    peer.sendArrival(flood);
    QTRY_COMPARE_WITH_TIMEOUT(got.toUtf8().size(), flood.size(), 60000);
    // Comparing the joined rows byte for byte also catches a character broken at a read boundary,
    // which would come back as U+FFFD.
    QCOMPARE(got.toUtf8(), flood);
    QVERIFY2(mostHeld <= ChatConnection::kReadBufferBytes, qPrintable(QString::number(mostHeld)));
    QVERIFY(longestRow <= ChatConnection::kMaxRowChars);
}

void TestChatConnection::sendingWritesExactBytesOnlyWhenConnected()
{
    LocalPeer peer;
    QVERIFY(peer.listen());
    ChatConnection chat;
    // Refused and not queued: "early" must be missing from the bytes compared below.
    QVERIFY(!chat.send(QStringLiteral("early")));
    QVERIFY(connectTo(peer, chat));
    QVERIFY(chat.send(QStringLiteral("你好😀\nx")));
    QTcpSocket *client = peer.waitForClient();
    QByteArray received;
    // Reads pile up until at least 12 bytes are there (6 for 你好, 4 for the emoji, 2 for the rest).
    // Surplus bytes end the wait too and then fail the comparison.
    QTRY_VERIFY((received += client->readAll()).size() >= QStringLiteral("你好😀\nx").toUtf8().size());
    // The text's UTF-8 bytes alone: no terminator, no byte-order mark, nothing sent before connecting.
    QCOMPARE(received, QStringLiteral("你好😀\nx").toUtf8());

    // The peer goes away: the connection says so and sends nothing.
    client->close();
    // The close is noticed only when the event loop runs, hence the polling.
    QTRY_VERIFY(!chat.isConnected());
    QVERIFY(!chat.send(QStringLiteral("late")));
}

// Sockets and signals need an event loop but no GUI application.
QTEST_GUILESS_MAIN(TestChatConnection)
#include "tst_chatconnection.moc"
