/*
 * Starts the server as a child process, learns its port from its first output line, and ends it by
 * closing its standard input, with a kill after ten seconds.
 */
#include "devserverprocess.h"

bool DevServerProcess::start(const QString &store, const QStringList &extraArguments)
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(QV_DEVSERVER_PATH),
                     QStringList{"--db", store, "--port", "0", "--exit-on-stdin-eof"} + extraArguments);
    if (!m_process->waitForStarted(10000))
        return false;
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(600000))
            return false;
    }
    const QByteArray line = m_process->readLine().trimmed();
    if (!line.startsWith("PORT "))
        return false;
    // "PORT 8080" gives 8080; text that is no number gives 0 and so a failed start.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

void DevServerProcess::stop()
{
    if (!m_process)
        return;
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}
