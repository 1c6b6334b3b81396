#pragma once

// With QEL_BENCH_PROFILE set, the process's CPU time from each statement a database sends to
// the next, summed per statement (the first 100 characters of its text), and printed as the
// costliest 15. Without it, nothing is traced.

#include "BenchSupport.h"

#include "foundation/db/Database.h"
#include "foundation/db/Trace.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace bench {

class StatementProfile {
public:
    explicit StatementProfile(qel::db::Database& database) : m_database(database)
    {
        if (!qEnvironmentVariableIsSet("QEL_BENCH_PROFILE"))
            return;
        m_since = processCpuMs();
        m_database.setTraceHook([this](const qel::db::TraceEvent& event) {
            const double now = processCpuMs();
            if (!m_last.isEmpty()) {
                Entry& entry = m_entries[m_last];
                entry.cpuMs += now - m_since;
                ++entry.calls;
            }
            m_since = now;
            m_last = event.sql.left(100).simplified();
        });
    }
    StatementProfile(const StatementProfile&) = delete;
    StatementProfile& operator=(const StatementProfile&) = delete;

    // Stops tracing and prints the costliest statements.
    void print()
    {
        m_database.setTraceHook({});
        QList<QPair<double, QString>> top;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            top << qMakePair(it->cpuMs, QStringLiteral("%1x %2 µs  %3")
                                            .arg(it->calls)
                                            .arg(1000 * it->cpuMs / it->calls, 0, 'f', 1)
                                            .arg(it.key()));
        std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype i = 0; i < std::min<qsizetype>(top.size(), 15); ++i)
            std::printf("  %9.1f ms CPU  %s\n", top[i].first, qPrintable(top[i].second));
        m_entries.clear();
    }

private:
    struct Entry {
        double cpuMs = 0;
        int calls = 0;
    };
    qel::db::Database& m_database;
    QHash<QString, Entry> m_entries;
    QString m_last;
    double m_since = 0;
};

} // namespace bench
