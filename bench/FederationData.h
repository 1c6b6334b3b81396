#pragma once

// The database the benches measure on: a copy of the synthetic federation (250 clubs, 25,000
// members, 22,000 plots, 40,000 meters, their readings) in a temporary folder, embedded.
// With QEL_BENCH_FEDERATION naming a file made by qel_synth_federation, that file is copied
// (seconds); otherwise the federation is generated from the template beside the program
// (about a minute), the same data for the same seed.

#include "BenchSupport.h"

#include "synth/FederationGenerator.h"

#include "foundation/config/ConnectionFile.h"
#include "foundation/db/Database.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace bench {

// The pages of the database cache a bench attaches with: QEL_BENCH_CACHE=default runs with the
// engine's default (2,048 pages), a number with that many pages; unset or "program" with the
// program's setting for the main database.
inline int cachePages()
{
    const QString chosen = qEnvironmentVariable("QEL_BENCH_CACHE");
    if (chosen == QLatin1String("default"))
        return 0;
    bool number = false;
    const int pages = chosen.toInt(&number);
    return number ? pages : qel::ConnectionSettings().CachePagesMain;
}

// "cache 32768 pages" or "cache: the engine's default", for the bench's first line.
inline QByteArray cacheDescription()
{
    const int pages = cachePages();
    return pages > 0 ? QByteArray("cache ") + QByteArray::number(pages) + " pages"
                     : QByteArray("cache: the engine's default");
}

class FederationDatabase {
public:
    // `custom`: generate these data instead (QEL_BENCH_FEDERATION does not apply).
    explicit FederationDatabase(std::optional<qel::synth::SynthOptions> custom = std::nullopt)
    {
        m_path = m_dir.filePath(QStringLiteral("QEL.FDB"));
        const QString given = custom ? QString() : qEnvironmentVariable("QEL_BENCH_FEDERATION");
        const QString source =
            given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB") : given;
        if (!QFile::copy(source, m_path))
            throw std::runtime_error(qPrintable(QStringLiteral("%1 could not be copied").arg(source)));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // The copy leaves the system some hundred megabytes to write back: written now, they do
        // not land in the time of whatever the bench measures first.
        ::sync();
        m_params.database = m_path;
        m_params.pageBuffers = cachePages();
        m_db.attach(m_params);
        if (given.isEmpty()) {
            qel::synth::SynthOptions options;
            options.size = *qel::synth::SizeByName(QStringLiteral("federation"));
            options.year = 2024;
            if (custom)
                options = *custom;
            QElapsedTimer timer;
            timer.start();
            qel::synth::GenerateFederation(m_db, options);
            m_generatedMs = double(timer.nsecsElapsed()) / 1e6;
            std::printf("synthetic data (%d clubs, %d members) generated in %.1f s\n", options.size.clubs,
                        options.size.members, m_generatedMs / 1000);
        } else {
            std::printf("synthetic federation copied from %s\n", qPrintable(given));
        }
        std::printf("%s, load average %s\n", cacheDescription().constData(), loadAverage().constData());
        m_year = qel::GetIBSQLResult(m_db, QStringLiteral("J"), QStringLiteral("select max(JAHR) as J from T_ABRVORG_VB"))
                     .toInt();
        std::fflush(stdout);
    }

    qel::db::Database& db() { return m_db; }
    // The database file (detach db() before copying it).
    const QString& path() const { return m_path; }
    const qel::db::ConnectParams& params() const { return m_params; }
    // The last business year of the data.
    int year() const { return m_year; }
    // The generation's time in milliseconds; 0 when the data were copied.
    double generatedMs() const { return m_generatedMs; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    qel::db::ConnectParams m_params;
    qel::db::Database m_db;
    double m_generatedMs = 0;
    int m_year = 0;
};

} // namespace bench
