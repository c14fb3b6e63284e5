// The local socket through which a later start hands its command line to the
// running client: what arrives, what is refused, and who may connect.
#include "lib/instancechannel.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <future>

#include <sys/stat.h>

class TstInstanceChannel : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // handOver blocks until answered: it runs on another thread while this
    // one serves the channel.
    static std::future<bool> handOverLater(const QString &dataDir, const QStringList &args, int timeoutMs)
    {
        return std::async(std::launch::async, [=] { return InstanceChannel::handOver(dataDir, args, timeoutMs); });
    }

    // Sends raw bytes as a peer would and says whether the channel answered.
    static bool answersRaw(const QString &dataDir, const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::socketPath(dataDir));
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        // Nothing comes back from a refused frame: the channel hangs up.
        return socket.waitForReadyRead(1000) && socket.read(1) == "A";
    }

    static QByteArray frame(const QByteArray &magic, quint32 length, const QByteArray &body)
    {
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(length, header.data());
        return magic + header + body;
    }

private Q_SLOTS:
    void argumentsArriveWhole_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("join") << QStringList{"--join", "8001000001"};
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("empty and non-ASCII") << QStringList{"", "qvmeet://join/1", "会议 号"};
    }
    void argumentsArriveWhole()
    {
        QFETCH(QStringList, args);
        InstanceChannel channel;
        QVERIFY2(channel.listen(m_dir.path()), qPrintable(channel.errorString()));
        QSignalSpy received(&channel, &InstanceChannel::argumentsReceived);
        auto answered = handOverLater(m_dir.path(), args, 5000);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), args);
        QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(answered.get());
    }

    // Only the owner may reach the channel; a socket left by a crashed
    // client is replaced.
    void ownerOnlyAndStaleSocketReplaced()
    {
        const QString path = InstanceChannel::socketPath(m_dir.path());
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        InstanceChannel channel;
        QVERIFY2(channel.listen(m_dir.path()), qPrintable(channel.errorString()));
        struct stat st {
        };
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(st.st_mode & 077, mode_t(0));
    }

    void refusedFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other magic") << frame("QVA2", 2, QByteArray("a\0", 2));
        QTest::newRow("longer than allowed") << frame("QVA1", InstanceChannel::kMaxFrame + 1, QByteArray());
        QTest::newRow("last argument not ended") << frame("QVA1", 3, QByteArray("a\0b", 3));
        QTest::newRow("too many arguments") << frame("QVA1", 2 * (InstanceChannel::kMaxArguments + 1),
                                                     QByteArray("a\0", 2).repeated(InstanceChannel::kMaxArguments + 1));
    }
    void refusedFrames()
    {
        QFETCH(QByteArray, bytes);
        InstanceChannel channel;
        QVERIFY(channel.listen(m_dir.path()));
        QSignalSpy received(&channel, &InstanceChannel::argumentsReceived);
        auto answered = std::async(std::launch::async, [&] { return answersRaw(m_dir.path(), bytes); });
        QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(!answered.get());
        QCOMPARE(received.count(), 0);
        // The channel still serves the next start.
        auto next = handOverLater(m_dir.path(), {"-d"}, 5000);
        QTRY_COMPARE(received.count(), 1);
        QTRY_VERIFY(next.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(next.get());
    }

    void nobodyListening()
    {
        QTemporaryDir empty;
        QVERIFY(!InstanceChannel::handOver(empty.path(), {"--join", "1"}, 2000));
    }
};

QTEST_GUILESS_MAIN(TstInstanceChannel)
#include "tst_instancechannel.moc"
