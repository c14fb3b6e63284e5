/*
 * Reads the first output line of a child process and accepts it only as a PORT line with a usable
 * number.
 */
#include "portline.h"

#include <QProcess>

quint16 waitForPortLine(QProcess &process, QDeadlineTimer deadline, const QString &what, QString &error)
{
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() != QProcess::Running
            || !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The process may have ended right after printing, so a line already buffered still
            // counts.
            if (process.canReadLine())
                break;
            error = what + QStringLiteral(" gave no PORT line");
            return 0;
        }
    }
    const QByteArray line = process.readLine().trimmed();
    bool ok = false;
    // "PORT 8080" gives 8080; another prefix leaves ok false.
    const uint port = line.startsWith("PORT ") ? line.mid(5).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        error = QStringLiteral("unexpected first line from ") + what + QStringLiteral(": ") + QString::fromUtf8(line);
        return 0;
    }
    return static_cast<quint16>(port);
}
