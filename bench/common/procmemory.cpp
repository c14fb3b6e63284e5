/*
 * Gives the current and the peak resident size by parsing /proc/self/status on each call, and
 * resets the peak through /proc/self/clear_refs.
 */
#include "procmemory.h"

#include <QByteArray>
#include <QFile>

namespace procmemory {

namespace {

qint64 statusValue(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The name includes the colon; "VmRSS:   2048 kB" leaves "2048 kB", which gives 2097152
        // bytes.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 peak() { return statusValue("VmHWM:"); }

qint64 current() { return statusValue("VmRSS:"); }

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace procmemory
