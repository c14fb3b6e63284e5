/*
 * Reads the process's own memory counters from /proc/self/status anew on each call and resets the
 * kernel's peak through /proc/self/clear_refs.
 */
#include "benchmemory.h"

#include <QFile>

namespace {

// A "Name:   1234 kB" line of /proc/self/status in bytes.
qint64 statusBytes(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon is part of the match, so a longer field name with the same beginning is not
        // taken.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 peakMemory()
{
    return statusBytes("VmHWM");
}

qint64 currentMemory()
{
    return statusBytes("VmRSS");
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
