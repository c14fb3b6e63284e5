/*
 * Runs the peer program as a child process that logs to received.bin in a temporary folder.
 * start() first ends an earlier run, then waits for the child to report its port; sendLine()
 * writes to its standard input and received() rereads the log from disk. stop() drops the process
 * but keeps the folder, so the log stays readable until the next start() replaces it.
 */
#include "chatpeer.h"
#include "portline.h"

#include <QFile>

ChatPeer::ChatPeer() = default;

ChatPeer::~ChatPeer() { stop(); }

QString ChatPeer::programPath() { return QStringLiteral(QV_CHATPEER_PATH); }

bool ChatPeer::start(const QStringList &extraArguments)
{
    stop();
    m_error.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-on-stdin-eof"),
                     QStringLiteral("--log"), m_dir->filePath(QStringLiteral("received.bin"))};
    args << extraArguments;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(programPath(), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("qvchatpeer did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    m_port = waitForPortLine(*m_process, QDeadlineTimer(10000), QStringLiteral("qvchatpeer"), m_error);
    // Port 0 means failure; stop() leaves m_error alone, so the reason outlives the cleanup.
    if (m_port == 0) {
        stop();
        return false;
    }
    return true;
}

void ChatPeer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            // End of input is the child's cue to exit, by --exit-on-stdin-eof; kill() follows only
            // after 5 seconds.
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    m_port = 0;
}

void ChatPeer::sendLine(const QByteArray &line)
{
    if (m_process) {
        m_process->write(line + '\n');
        m_process->waitForBytesWritten(5000);
    }
}

QByteArray ChatPeer::received() const
{
    if (!m_dir)
        return {};
    QFile file(m_dir->filePath(QStringLiteral("received.bin")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
