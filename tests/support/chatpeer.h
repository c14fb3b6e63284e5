#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A qvchatpeer process on a free loopback port that logs what it receives,
// stopped when this object goes away. Tests and benchmarks start the peer only
// through this class.
//
//     ChatPeer peer;
//     QVERIFY2(peer.start({"--echo"}), qPrintable(peer.errorString()));
//     peer.sendLine("hello\\xE4\\xBD");   // to every connected client
//     QTRY_COMPARE(peer.received(), QByteArray("abc"));
class ChatPeer final {
public:
    ChatPeer();
    ~ChatPeer();
    ChatPeer(const ChatPeer &) = delete;
    ChatPeer &operator=(const ChatPeer &) = delete;

    [[nodiscard]] static QString programPath();

    [[nodiscard]] bool start(const QStringList &extraArguments = {});
    void stop();
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }

    // One line of the peer's standard input (escapes as the peer reads them).
    void sendLine(const QByteArray &line);
    // Every byte the peer received so far, from all clients.
    [[nodiscard]] QByteArray received() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};
