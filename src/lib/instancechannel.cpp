/*
 * Passes the command line of a later start to the client already running, over a local socket. The
 * sending side, handOver, builds a frame with frameOf, writes it and blocks for the one-byte
 * answer. On the listening side accept takes connections, and readFrom waits for the whole frame,
 * splits it with argumentsOf, answers and emits argumentsReceived. Both sides apply the same
 * limits on frame size and argument count.
 */
#include "instancechannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <optional>

namespace
{

const QByteArray kMagic = QByteArrayLiteral("QVA1");
constexpr int kHeader = 8; // magic and length
constexpr char kAccepted = 'A';
// A peer that connects and then says nothing is dropped after this long.
constexpr int kPeerTimeoutMs = 5000;

QByteArray frameOf(const QStringList &args)
{
    // For the arguments "--join" and "12" the body is 7 + 3 = 10 bytes, so the length field holds
    // 10 and the whole frame is 18 bytes.
    QByteArray body;
    for (const QString &a : args) {
        body += a.toUtf8();
        body += '\0';
    }
    QByteArray frame = kMagic;
    frame.resize(kHeader);
    qToBigEndian<quint32>(quint32(body.size()), frame.data() + kMagic.size());
    return frame + body;
}

// The arguments of a complete body; nothing when it is not well formed.
std::optional<QStringList> argumentsOf(const QByteArray &body)
{
    // The loop below relies on this closing zero byte: without one indexOf would return -1 and
    // from would go back to 0 for ever. An empty body passes and gives an empty list.
    if (!body.isEmpty() && !body.endsWith('\0'))
        return std::nullopt;
    QStringList args;
    int from = 0;
    while (from < body.size()) {
        const int end = body.indexOf('\0', from);
        args << QString::fromUtf8(body.constData() + from, end - from);
        from = end + 1;
    }
    if (args.size() > InstanceChannel::kMaxArguments)
        return std::nullopt;
    return args;
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath(const QString &dataDir)
{
    // An absolute path: QLocalServer puts a bare name in the temporary folder.
    return QDir(dataDir).absoluteFilePath(QStringLiteral("qvclient.sock"));
}

bool InstanceChannel::listen(const QString &dataDir)
{
    const QString path = socketPath(dataDir);
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool InstanceChannel::isListening() const
{
    return m_server->isListening();
}

QString InstanceChannel::errorString() const
{
    return m_server->errorString();
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Deferred deletion, because abort() and disconnectFromServer() can emit disconnected
        // while readFrom is still using the socket.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The time runs from accepting the connection, not from the last byte. With the socket as
        // context, the timer goes away together with it.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that came in before readyRead was connected may raise no further signal.
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kHeader)
        return;
    // Peeking leaves the header in place, so when the frame is still incomplete the next readyRead
    // can start over from the same bytes.
    const QByteArray header = socket->peek(kHeader);
    const quint32 length = qFromBigEndian<quint32>(header.constData() + kMagic.size());
    if (!header.startsWith(kMagic) || length > quint32(kMaxFrame)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeader + qint64(length))
        return;
    socket->read(kHeader);
    const auto args = argumentsOf(socket->read(length));
    if (!args) {
        socket->abort();
        return;
    }
    // Answer first: the later start is waiting to end.
    socket->write(&kAccepted, 1);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT argumentsReceived(*args);
}

bool InstanceChannel::handOver(const QString &dataDir, const QStringList &args, int timeoutMs)
{
    const QByteArray frame = frameOf(args);
    if (frame.size() - kHeader > kMaxFrame || args.size() > kMaxArguments)
        return false;
    // One deadline covers connecting, writing and waiting for the answer, so the three waits
    // together stay within timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath(dataDir));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    // False does not prove that the arguments were lost: the running client may have taken them
    // and answered after the deadline.
    char answer = 0;
    return socket.getChar(&answer) && answer == kAccepted;
}
