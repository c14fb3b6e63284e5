/*
 * Reads this process's current and peak resident memory from Linux's /proc, in bytes, or -1 when
 * the field cannot be read.
 */
#include "benchmemory.h"

#include <QByteArray>
#include <QFile>

namespace benchmemory {

namespace {

qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:   2048 kB" yields 2048 * 1024 = 2097152.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 peak() { return statusField("VmHWM:"); }

qint64 current() { return statusField("VmRSS:"); }

void resetPeak()
{
    // Writing 5 lowers VmHWM to the present resident size, so a later peak still includes memory
    // already held.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace benchmemory
