#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QTcpSocket;
class QTextDecoder;

// The connection of one conversation to the local chat peer on 127.0.0.1 at
// the port QV_CHAT_PORT: plain UTF-8 text without framing. Each arrival is
// decoded (a character split between two arrivals is kept whole) and handed
// out as rows of bounded length, one row per event-loop turn, so that a peer
// that floods cannot exhaust memory or freeze the window: while rows of the
// last arrival are still being handed out, the socket's bounded buffer holds
// the rest and the peer waits.
class ChatConnection final : public QObject {
    Q_OBJECT
public:
    // What the socket holds at most before the peer has to wait.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // A row lays out all of its text whenever it is sized or painted: longer
    // rows stall the window (a 64 Ki character row takes hundreds of
    // milliseconds), so a long arrival becomes several short rows.
    static constexpr int kMaxRowChars = 4 * 1024;

    explicit ChatConnection(QObject *parent = nullptr);
    ~ChatConnection() override;

    // The peer's port from the registry, 6666 when it names none or a bad one.
    [[nodiscard]] static quint16 chatPort();
    // Cuts text into pieces of at most `limit` UTF-16 units, never between
    // the halves of a surrogate pair.
    [[nodiscard]] static QStringList splitRows(const QString &text, int limit = kMaxRowChars);

    // Starts a new attempt to reach the peer; rows not handed out yet are dropped.
    void open();
    [[nodiscard]] bool isConnected() const;
    // Writes the text's UTF-8 bytes; false (nothing written) when not connected.
    bool send(const QString &text);
    [[nodiscard]] QTcpSocket *socket() const { return m_socket; }

Q_SIGNALS:
    // One row of received text, never empty and never longer than kMaxRowChars.
    void rowArrived(const QString &text);

private:
    void readArrival();
    void handOutRow();

    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;
    QStringList m_pending;
};
