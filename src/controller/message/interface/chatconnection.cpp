#include "chatconnection.h"

#include "base/globalconst.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTimer>

namespace {

constexpr quint16 kDefaultChatPort = 6666;

} // namespace

ChatConnection::ChatConnection(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &ChatConnection::readArrival);
}

ChatConnection::~ChatConnection() = default;

quint16 ChatConnection::chatPort()
{
    bool ok = false;
    const uint port = globalconst().get(QStringLiteral("QV_CHAT_PORT")).toString().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultChatPort;
}

QStringList ChatConnection::splitRows(const QString &text, int limit)
{
    QStringList out;
    limit = qMax(1, limit);
    int at = 0;
    while (at < text.size()) {
        int n = qMin(limit, text.size() - at);
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate() && n > 1)
            --n;
        out << text.mid(at, n);
        at += n;
    }
    return out;
}

void ChatConnection::open()
{
    m_socket->abort();
    m_pending.clear();
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), chatPort());
}

bool ChatConnection::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ChatConnection::send(const QString &text)
{
    if (!isConnected())
        return false;
    m_socket->write(text.toUtf8());
    return true;
}

void ChatConnection::readArrival()
{
    if (!m_pending.isEmpty() || m_socket->bytesAvailable() == 0 || !m_decoder)
        return;
    const QString text = m_decoder->toUnicode(m_socket->readAll());
    if (text.isEmpty())
        return;
    m_pending = splitRows(text, kMaxRowChars);
    handOutRow();
}

void ChatConnection::handOutRow()
{
    if (m_pending.isEmpty())
        return;
    Q_EMIT rowArrived(m_pending.takeFirst());
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &ChatConnection::handOutRow);
    else if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &ChatConnection::readArrival);
}
