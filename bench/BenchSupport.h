#pragma once

// What the bench programs share: timing a step, reporting it with its floor (the least work
// that step needs, measured in the same run on the same machine) and its target, and the
// process's memory.

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace bench {

inline int g_failed = 0;

// With QEL_BENCH_UNMEETABLE=1 every target counts as missed, whatever was measured: a test runs
// each bench so and expects it to fail, which shows that a missed target fails the bench.
inline bool targetsUnmeetable()
{
    static const bool unmeetable = qEnvironmentVariableIntValue("QEL_BENCH_UNMEETABLE") != 0;
    return unmeetable;
}

// Whether a target was reached; a miss (always, with QEL_BENCH_UNMEETABLE) fails the bench.
inline bool met(bool reached)
{
    const bool ok = reached && !targetsUnmeetable();
    if (!ok)
        ++g_failed;
    return ok;
}

// Milliseconds the work took.
inline double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The fastest of `runs` runs: what the machine can do without the noise of others.
inline double bestOfMs(int runs, const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timeMs(work));
    return best;
}

// One line: the step, its time, its floor and the ratio, and the targets it is held against
// (a ratio to the floor and/or an absolute time; 0 = none). A missed target fails the bench.
inline void report(const char* step, double ms, double floorMs, double targetRatio, double targetMs)
{
    const double ratio = floorMs > 0 ? ms / floorMs : 0;
    bool ok = true;
    QString targets;
    if (targetRatio > 0) {
        ok = ok && ratio <= targetRatio;
        targets += QStringLiteral("ratio <= %1").arg(targetRatio, 0, 'f', 2);
    }
    if (targetMs > 0) {
        ok = ok && ms <= targetMs;
        if (!targets.isEmpty())
            targets += QStringLiteral(", ");
        targets += QStringLiteral("< %1 ms").arg(targetMs, 0, 'f', 0);
    }
    if (!targets.isEmpty())
        ok = met(ok);
    std::printf("%-50s %9.1f ms  floor %9.1f ms  ratio %6.2f  %-26s %s\n", step, ms, floorMs, ratio,
                targets.isEmpty() ? "(no target)" : qPrintable(QStringLiteral("(%1)").arg(targets)),
                targets.isEmpty() ? "" : (ok ? "ok" : "MISSED"));
    std::fflush(stdout);
}

// The machine's load average of the last 1, 5 and 15 minutes ("2.10 1.85 1.40").
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// CPU time the process has used so far (user and system, every thread; the embedded engine
// runs in the process), in milliseconds.
inline double processCpuMs()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Bytes the heap hands out right now.
inline qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// A value of /proc/self/status in KiB (VmRSS, VmHWM), 0 when unknown.
inline qint64 statusKiB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace bench
