#pragma once

// The peak memory of the test's own process (VmHWM), measured around one step.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qel::test {

// The process's peak resident memory in MB (VmHWM of /proc/self/status); 0 when unknown.
inline qint64 peakMegabytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return 0;
}

// Starts the peak anew from what the process holds now, so that a measurement shows the step
// after it and not an earlier test of the same process. False when the kernel does not let it.
inline bool resetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

} // namespace qel::test
