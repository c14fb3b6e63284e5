#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The local socket in an installation's data folder through which a later
// start hands its command line to the client already running there, instead
// of opening a second client on the same databases. Only the holder of the
// installation's instance lock listens; the socket and the data folder are
// its owner's alone.
//
// What travels: "QVA1", the length of the rest (4 bytes, big-endian, at most
// kMaxFrame), then the arguments in UTF-8, each ended by a zero byte. The
// running client answers one byte, 'A', once it has them all.
class InstanceChannel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxFrame = 64 * 1024;
    static constexpr int kMaxArguments = 64;

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket of the installation whose data folder is `dataDir`.
    [[nodiscard]] static QString socketPath(const QString &dataDir);

    // Listens at the socket of `dataDir`, replacing one a crashed client left
    // behind (the caller holds the instance lock, so no live client owns it).
    bool listen(const QString &dataDir);
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] QString errorString() const;

    // The later start's side: hands `args` to the client listening in
    // `dataDir` and waits at most `timeoutMs` in all for its answer. True
    // when the running client took them. Needs no event loop.
    [[nodiscard]] static bool handOver(const QString &dataDir, const QStringList &args, int timeoutMs);

Q_SIGNALS:
    // A later start's command line (the arguments after the program name).
    void argumentsReceived(const QStringList &args);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};
