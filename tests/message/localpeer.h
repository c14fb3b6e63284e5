#pragma once

// A chat peer inside the test, for when the test decides how the bytes are
// split between arrivals and how fast they come.

#include <QTcpServer>
#include <QTcpSocket>

class LocalPeer final {
public:
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    QTcpSocket *waitForClient()
    {
        if (!m_client && m_server.waitForNewConnection(5000))
            m_client = m_server.nextPendingConnection();
        return m_client;
    }
    void sendArrival(const QByteArray &bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }

private:
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
};
