// Measures the member charge run of a whole year on the synthetic federation (250 clubs, 25,000
// members, 22,000 plots, 40,000 meters, their readings; see FederationData.h): every member
// that is not archived gets the club's presets of the year as charges (not timed), then every
// club is recomputed by the program's charge computation with every cost type the data carry,
// water and electricity included, the protocol written to a file.
//
// Floors, measured on the same database in the same run:
//   * the same charge rows inserted server-side in one transaction (insert ... select of the
//     rows the run left, into a table with the charge table's key and indexes): the target is
//     a ratio of at most 2; the CPU time per row written is printed beside it, without a
//     target of its own (the engine's work per written row and the reads fill most of it);
//   * the same rows inserted member by member, one transaction per member: what a commit per
//     member costs on this machine.
// A fingerprint of the rows written (every column but key and date) and of the protocol is
// printed, so that two builds can be compared for identical results. The record each club's run
// keeps while it runs (started and ended in commits of their own) is timed once more alone.
//
// Usage: charge_run_bench [n [clubs]]   (the per-member floor on every n-th member only, its
//                               time scaled by n; default 1: every member. With `clubs` only the
//                               first clubs are computed (for a profile; the floors then take
//                               every club's rows). QEL_BENCH_FEDERATION names a file
//                               made by qel_synth_federation to skip the generation;
//                               QEL_BENCH_PROFILE=1 sums the CPU time per statement)

#include "billing/ChargeRunRecords.h"
#include "billing/charges/ChargeEngine.h"
#include "billing/charges/MediaChargeAdapter.h"

#include "BenchSupport.h"
#include "FederationData.h"
#include "StatementProfile.h"

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qel;

namespace {

void run(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database);
    db::Statement(t, sql).execute(params);
    t.commit();
}

int count(db::Database& database, const QString& tableAndCondition, const db::Params& params = {})
{
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + tableAndCondition,
                          params)
        .toInt();
}

std::vector<int> keys(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, sql);
    db::ResultSet rows = select.open(params);
    std::vector<int> result;
    while (rows.next())
        result.push_back(rows.value(0).toInt());
    return result;
}

// Every column of the year's member charges but key and date, in a stable order.
QByteArray rowsFingerprint(db::Database& database, int year)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, QStringLiteral(
        "select ID_MG, ID_KA, coalesce(ID_PZ, 0), coalesce(ZNUMMER, ''), TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
        "EBETRAG, GBETRAG, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, GARTEN, ATT, PARZELLEN, SIGNATUR, RENR "
        "from T_MG_SOLL where JAHR = ? order by 1, 2, 3, 4, ID_SOLL"));
    db::ResultSet rows = select.open({year});
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (rows.next()) {
        QString line;
        for (int i = 0; i < 23; ++i)
            line += rows.value(i).toString() + u'|';
        hash.addData(line.toUtf8());
    }
    return hash.result().toHex().left(16);
}

const char* const FloorColumns =
    "ID_SOLL integer not null primary key, ID_MG integer, JAHR integer, BEZUG varchar(2), ID_KA integer, TEXT varchar(200), "
    "ZUSATZ varchar(200), KONTO varchar(20), ME varchar(10), GRUPPE varchar(40), NKST integer, BMENGE numeric(18,4), "
    "EBETRAG numeric(18,4), GBETRAG numeric(18,4), DATUM date, STATUS varchar(2), DA char(1), ANHANG blob sub_type text, "
    "TYP varchar(2), BERECHNUNGSART varchar(2), ID_PZ integer, GARTEN integer, ATT varchar(10), ZNUMMER varchar(25), "
    "PARZELLEN varchar(500), SIGNATUR varchar(40)";
const char* const CopiedColumns =
    "ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, EBETRAG, GBETRAG, DATUM, "
    "STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, SIGNATUR";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int every = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "charge_run_bench: %s\n", e.what());
        return 2;
    }
    db::Database& database = federation->db();
    const int year = federation->year();
    std::printf("charge_run_bench: year %d, load average %s\n", year,
                qPrintable(QString::fromLatin1(bench::loadAverage())));

    // The year's charges as the treasurer starts them: each member that is not archived gets
    // the club's active presets (what P_SET_ALL_VEKA_TO_MG gives a member without charges, in
    // one statement). The dunning fees (6200, 6210) are no yearly charges: the computation
    // refuses them.
    const double presetsMs = bench::timeMs([&] {
        run(database, QStringLiteral(
            "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
            "EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ) "
            "select next value for G_ID_MG_SOLL, M.ID_MG, V.JAHR, 'M', V.ID_KA, V.TEXT, V.ZUSATZ, V.KONTO, V.ME, V.GRUPPE, "
            "coalesce(V.NKST, 2), coalesce(V.BMENGE, 0), coalesce(V.EBETRAG, 0), "
            "round(coalesce(V.BMENGE, 0) * coalesce(V.EBETRAG, 0), 2), current_date, 'A', coalesce(V.DA, 'N'), V.ANHANG, "
            "V.TYP, V.BERECHNUNGSART, 0 "
            "from T_MITGL M join T_VE_SOLL V on V.ID_VE = M.ID_VE and V.JAHR = ? and V.BEZUG = 'M' and V.STATUS = 'A' "
            "where coalesce(M.ARCHIVSATZ, 'N') <> 'J' and V.ID_KA not in (6200, 6210) "
            "and V.ID_SOLL = (select min(W.ID_SOLL) from T_VE_SOLL W where W.ID_VE = V.ID_VE and W.JAHR = V.JAHR "
            "and W.BEZUG = 'M' and W.ID_KA = V.ID_KA) "
            "order by M.ID_MG, V.ID_KA"), {year});
    });
    std::printf("  %d members (%d not archived), %d plots, %d meters, %d readings, %d charge rows from the presets "
                "(%.1f s)\n",
                count(database, QStringLiteral("T_MITGL")),
                count(database, QStringLiteral("T_MITGL where coalesce(ARCHIVSATZ, 'N') <> 'J'")),
                count(database, QStringLiteral("T_PARZ")),
                count(database, QStringLiteral("T_PARZ_EZ")) + count(database, QStringLiteral("T_PARZ_WZ")),
                count(database, QStringLiteral("T_PARZ_EZ_ABL")) + count(database, QStringLiteral("T_PARZ_WZ_ABL")),
                count(database, QStringLiteral("T_MG_SOLL where JAHR = ?"), {year}), presetsMs / 1000);
    std::vector<int> clubs = keys(database, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"));
    if (argc > 2)
        clubs.resize(std::min(clubs.size(), size_t(std::max(1, std::atoi(argv[2])))));

    QTemporaryDir dir;
    QFile protocolFile(dir.filePath(QStringLiteral("protokoll.txt")));
    protocolFile.open(QIODevice::WriteOnly | QIODevice::Text);
    qint64 lines = 0;
    QCryptographicHash protocolHash(QCryptographicHash::Sha1);
    ScriptedPrompter prompter;
    prompter.setDecliningUnplanned(true);
    bench::StatementProfile profile(database);
    int members = 0, rows = 0, failures = 0;
    QString message;
    const double cpuBefore = bench::processCpuMs();
    const double runMs = bench::timeMs([&] {
        charges::MediaChargeAdapter media(prompter);
        charges::ChargeRunOptions options;
        options.media = &media;
        options.protocol = [&](const QString& line) {
            const QByteArray bytes = (line + u'\n').toUtf8();
            protocolFile.write(bytes);
            protocolHash.addData(bytes);
            ++lines;
        };
        for (int club : clubs) {
            const charges::ChargeRunResult result = charges::RecomputeClubCharges(database, options, club, year);
            members += result.members;
            rows += result.rows;
            if (!result.message.isEmpty())
                message = result.message;
            for (const QString& failure : result.failures)
                if (++failures <= 5)
                    std::printf("  %s\n", qPrintable(failure));
        }
    });
    const double runCpuMs = bench::processCpuMs() - cpuBefore;
    protocolFile.close();
    profile.print();
    std::printf("charge run: %zu clubs, %d members, %d rows written, %lld protocol lines, %d failed, %lld questions, "
                "%lld messages%s\n",
                clubs.size(), members, rows, lines, failures, qint64(prompter.questions().size()),
                qint64(prompter.messages().size()),
                message.isEmpty() ? "" : qPrintable(QStringLiteral(", stopped: ") + message));
    std::printf("  fingerprint of the rows %s, of the protocol %s\n", rowsFingerprint(database, year).constData(),
                protocolHash.result().toHex().left(16).constData());

    // What recording the runs costs beside the statements the profile shows: each club's run
    // writes its record when it starts and removes it when it went through, each in a commit of
    // its own. The same starts and ends once more, alone.
    const double recordMs = bench::timeMs([&] {
        for (int club : clubs) {
            ChargeRunMark mark(database, ChargeRunKind::Members, club, year, {}, ThisSeat());
            mark.complete();
        }
    });
    std::printf("%-50s %9.1f ms  (%.2f ms per club; %.1f %% of the run)\n", "record of the runs, started and ended alone",
                recordMs, clubs.empty() ? 0.0 : recordMs / double(clubs.size()), runMs > 0 ? 100 * recordMs / runMs : 0.0);

    const int stored = count(database, QStringLiteral("T_MG_SOLL where JAHR = ?"), {year});
    // The floor tables have the charge table's key and indexes: inserting a charge row costs
    // their upkeep too, and the run pays it on every row it writes.
    for (const char* table : {"T_FLOOR", "T_FLOOR_MEMBER"}) {
        const QString name = QLatin1String(table);
        run(database, QStringLiteral("create table %1 (%2)").arg(name, QLatin1String(FloorColumns)));
        run(database, QStringLiteral("create index IX_%1_ID_MG on %1 (ID_MG, JAHR, ID_KA)").arg(name));
        run(database, QStringLiteral("create index IX_%1_ID_PZ on %1 (ID_PZ, ZNUMMER)").arg(name));
    }
    const double floorCpuBefore = bench::processCpuMs();
    const double floorMs = bench::timeMs([&] {
        run(database, QStringLiteral("insert into T_FLOOR select %1 from T_MG_SOLL where JAHR = ?")
                          .arg(QLatin1String(CopiedColumns)),
            {year});
    });
    const double floorCpuMs = bench::processCpuMs() - floorCpuBefore;
    std::printf("floor: %d charge rows inserted server-side in one transaction\n", stored);
    // For comparison: the same insert into a table without key or indexes.
    run(database, QStringLiteral("create table T_FLOOR_BARE (%1)")
                      .arg(QString::fromLatin1(FloorColumns).remove(QLatin1String(" not null primary key"))));
    const double bareFloorMs = bench::timeMs([&] {
        run(database, QStringLiteral("insert into T_FLOOR_BARE select %1 from T_MG_SOLL where JAHR = ?")
                          .arg(QLatin1String(CopiedColumns)),
            {year});
    });
    // The same rows, one transaction per member in the run's order.
    const std::vector<int> charged =
        keys(database, QStringLiteral("select distinct S.ID_MG from T_MG_SOLL S join T_MITGL M on M.ID_MG = S.ID_MG "
                                      "where S.JAHR = ? order by M.ID_VE, S.ID_MG"),
             {year});
    const double perMemberMs = every * bench::timeMs([&] {
        std::unique_ptr<db::Statement> insert;
        for (size_t i = 0; i < charged.size(); i += size_t(every)) {
            const int idMg = charged[i];
            db::Transaction t(database);
            if (!insert)
                insert = std::make_unique<db::Statement>(
                    t, QStringLiteral("insert into T_FLOOR_MEMBER select %1 from T_MG_SOLL where ID_MG = ? and JAHR = ?")
                           .arg(QLatin1String(CopiedColumns)));
            insert->setTransaction(t);
            insert->execute({idMg, year});
            t.commit();
        }
    });
    std::printf("second floor: the same rows, one transaction per member (%zu members%s)\n", charged.size(),
                every > 1 ? qPrintable(QStringLiteral(", measured on every %1th, scaled").arg(every)) : "");
    bench::report("charge run of the year vs. inserting its rows", runMs, floorMs, 2.0, 0);
    const double cpuPerRowUs = rows > 0 ? runCpuMs * 1000 / rows : 0;
    std::printf("%-50s %9.1f us  (CPU of the run %.1f s for %d rows written)\n", "CPU time per row written",
                cpuPerRowUs, runCpuMs / 1000, rows);
    // CPU time is less at the mercy of other processes than the time the run takes.
    std::printf("%-50s %9.1f s   floor %9.1f s   ratio %6.2f  (the floor %.1f us per row inserted)\n",
                "CPU time of the run vs. of the floor", runCpuMs / 1000, floorCpuMs / 1000,
                floorCpuMs > 0 ? runCpuMs / floorCpuMs : 0, stored > 0 ? floorCpuMs * 1000 / stored : 0);
    bench::report("charge run vs. its rows inserted without key or indexes", runMs, bareFloorMs, 0, 0);
    bench::report("rows inserted per member vs. in one transaction", perMemberMs, floorMs, 0, 0);
    bench::report("charge run vs. its rows inserted per member", runMs, perMemberMs, 0, 0);
    std::printf("load average %s\n", qPrintable(QString::fromLatin1(bench::loadAverage())));
    return bench::g_failed == 0 && failures == 0 && message.isEmpty() ? 0 : 1;
}
