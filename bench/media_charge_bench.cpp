// Measures the electricity charges of a whole year: a generated federation (250 clubs, 25,000
// members, 22,000 plots with electricity, 40,000 meters, 120,000 readings, the clubs' main
// meters) is recomputed club by club by the program's charge computation for the consumption
// (8300), the advance (8400) and the loss in proportion to the consumption (8500), one
// transaction per member. The floor: the same charge rows inserted server-side in one
// transaction (insert ... select of the rows the run left). Both on the same database in the
// same run. Prints both times and their ratio; the target is a ratio of at most 3.
//
// Usage: media_charge_bench [clubs] [members per club]   (default 250 100)

#include "billing/charges/ChargeEngine.h"
#include "billing/charges/MediaChargeAdapter.h"

#include "BenchSupport.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qel;

namespace {

// Must agree with the 2024 dates written literally into the generated settings and readings, and
// with the JAHR = 2024 count after the run.
constexpr int Year = 2024;

// Each call is its own transaction, committed at once, so generation and the floor each commit
// before the next step reads.
void run(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database);
    db::Statement(t, sql).execute(params);
    t.commit();
}

// The argument is appended after "from", so it may carry a where clause, as the readings-closed
// and stored counts do.
int count(db::Database& database, const QString& tableAndCondition)
{
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + tableAndCondition).toInt();
}

// 88 % of the members hold a plot with electricity; each plot has its meter in use, four in
// five an old meter changed in June as well. Every meter is read three times in the year.
void generate(db::Database& database, int clubs, int perClub)
{
    // One execute block builds everything server-side. The counters s, p and a run across all
    // clubs, so charge, plot and reading ids stay unique. A plot goes to each of a club's first
    // PER*88/100 members (88 of 100 by default). Plots with mod(p,5) <> 0 also get an inactive old
    // meter; for p = 7 it reads 1000→1107, 1107→1257 and 1257→1257, that is 107, 150 and 0 kWh.
    // Every plot's new meter then reads 0, 87 and 207, giving consumptions 0, 87 and 120. Each
    // VERBRAUCH equals ENDSTAND minus ANFSTAND.
    run(database, QStringLiteral(
        "execute block (CLUBS integer = ?, PER integer = ?, JAHR integer = ?) as "
        "declare c integer = 1; declare k integer; declare m integer; declare s integer = 0; declare p integer = 0; "
        "declare a integer = 0; declare z varchar(25); begin "
        "while (c <= CLUBS) do begin "
        "  insert into T_VEREINE (ID_VE, VEREIN, NAME, ORT) values (:c, 'KGV ' || :c, 'Kleingärtnerverein ' || :c, 'Leipzig'); "
        "  insert into T_ABRVORG_VE (ID_VE, JAHR, AZ_ENERGIE_VON, AZ_ENERGIE_BIS, VORSCH_ENERGIE, VORSCH_MODE_ENERGIE, "
        "    HZ_ENERGIE) values (:c, :JAHR, '2024-01-01', '2024-12-31', 50, 'O', 'J'); "
        "  insert into T_HAUPT_EZ (ID_VE, ZNUMMER) values (:c, 'H-' || :c); "
        "  insert into T_HAUPT_EZ_ABL (ID_ABL, ID_VE, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "    values (:c, :c, 'H-' || :c, '2024-11-30', 0, 200000, 200000); "
        "  k = 1; "
        "  while (k <= PER) do begin "
        "    m = (c - 1) * PER + k; "
        "    insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STATUS, ARCHIVSATZ) "
        "    values (:m, :c, :k, 'Müller', 'Jörg', 'A', 'N'); "
        "    s = s + 1; insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, ME, BMENGE, EBETRAG, GBETRAG, DA, TYP) "
        "      values (:s, :m, :JAHR, 8300, 'Stromverbrauch', 'kWh', 0, 0.3125, 0, 'J', 'P'); "
        "    s = s + 1; insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, ME, BMENGE, EBETRAG, GBETRAG, DA, TYP) "
        "      values (:s, :m, :JAHR, 8400, 'Vorschuss Strom', 'Stk', 0, 0.3125, 0, 'J', 'P'); "
        "    s = s + 1; insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, ID_KA, TEXT, ME, BMENGE, EBETRAG, GBETRAG, DA, TYP) "
        "      values (:s, :m, :JAHR, 8500, 'Schwund Strom', 'kWh', 0, 0.3125, 0, 'J', 'P'); "
        "    if (k <= PER * 88 / 100) then begin "
        "      p = p + 1; "
        "      insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, FLAECHE, KL, ELT) values (:p, :c, :m, :k, 300, 'P', 'J'); "
        "      if (mod(p, 5) <> 0) then begin "
        "        z = 'E' || :p || '-A'; "
        "        insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, ANGELEGT) values (:p, :z, 'N', '2015-01-01'); "
        "        a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "          values (:a, :p, :z, '2024-03-01', 1000, 1100 + mod(:p, 50), 100 + mod(:p, 50)); "
        "        a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "          values (:a, :p, :z, '2024-06-15', 1100 + mod(:p, 50), 1250 + mod(:p, 50), 150); "
        "        a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "          values (:a, :p, :z, '2024-06-16', 1250 + mod(:p, 50), 1250 + mod(:p, 50), 0); "
        "      end "
        "      z = 'E' || :p || '-B'; "
        "      insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, ANGELEGT) values (:p, :z, 'J', '2024-06-15'); "
        "      a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "        values (:a, :p, :z, '2024-06-15', 0, 0, 0); "
        "      a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "        values (:a, :p, :z, '2024-09-01', 0, 80 + mod(:p, 70), 80 + mod(:p, 70)); "
        "      a = a + 1; insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) "
        "        values (:a, :p, :z, '2024-11-30', 80 + mod(:p, 70), 200 + mod(:p, 90), 120 + mod(:p, 90) - mod(:p, 70)); "
        "    end "
        "    k = k + 1; end "
        "  c = c + 1; end "
        "end"), {clubs, perClub, Year});
    // Puts values drawn from G_ID_MG_SOLL above the ID_SOLL values 1 to 3 × members that the block
    // assigned directly (75,000 at the default size).
    run(database, QStringLiteral("alter sequence G_ID_MG_SOLL restart with 10000000"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number. Zero clubs generate nothing and leave the run
    // loop empty.
    const int clubs = argc > 1 ? std::atoi(argv[1]) : 250;
    const int perClub = argc > 2 ? std::atoi(argv[2]) : 100;

    // The database copy and the protocol live in this directory, which QTemporaryDir removes on
    // destruction. database is declared later, so it is destroyed before the directory.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MEDIA.FDB"));
    // QFile::copy fails if the template is absent or the target exists. Exit code 2 keeps this
    // setup failure apart from a missed target, which gives 1.
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB"), file)) {
        std::fprintf(stderr, "media_charge_bench: TEMPLATE.FDB not found beside the program\n");
        return 2;
    }
    // QFile::copy carries the template's permissions over, so owner read and write are set here to
    // let the database file be written.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectParams params;
    params.database = file;
    db::Database database;
    database.attach(params);

    std::printf("generating %d clubs with %d members each ...\n", clubs, perClub);
    std::fflush(stdout);
    generate(database, clubs, perClub);
    // With the defaults this prints 25,000 members, 22,000 plots, 22,000 + 17,600 = 39,600 meters,
    // 17,600×3 + 22,000×3 = 118,800 readings and 75,000 charge rows.
    std::printf("  %d members, %d plots, %d meters, %d readings, %d charge rows\n",
                count(database, QStringLiteral("T_MITGL")), count(database, QStringLiteral("T_PARZ")),
                count(database, QStringLiteral("T_PARZ_EZ")), count(database, QStringLiteral("T_PARZ_EZ_ABL")),
                count(database, QStringLiteral("T_MG_SOLL")));

    QFile protocolFile(dir.filePath(QStringLiteral("protokoll.txt")));
    protocolFile.open(QIODevice::WriteOnly | QIODevice::Text);
    qint64 lines = 0;
    // The clubs' main meters measure more than the sub-meters: no question is asked.
    ScriptedPrompter prompter;
    // With QEL_BENCH_PROFILE set: the time from each statement to the next, summed per statement.
    QHash<QString, QPair<double, int>> profile;
    QElapsedTimer since;
    QString last;
    // Each trace event charges the time since the previous event to the previous statement's first
    // 90 characters. Statements with the same prefix are therefore pooled, and the time includes
    // the client's work in between. The last statement before the hook is removed is never
    // charged.
    if (qEnvironmentVariableIsSet("QEL_BENCH_PROFILE")) {
        since.start();
        database.setTraceHook([&](const db::TraceEvent& event) {
            if (!last.isEmpty()) {
                auto& entry = profile[last];
                entry.first += double(since.nsecsElapsed()) / 1e6;
                ++entry.second;
            }
            since.restart();
            last = event.sql.left(90);
        });
    }
    int members = 0, rows = 0, failures = 0;
    QString message;
    // Timed once, not best of several. The charge runs, the protocol callback and the per-club
    // loop all sit inside the timing.
    const double runMs = bench::timeMs([&] {
        charges::MediaChargeAdapter media(prompter);
        charges::ChargeRunOptions options;
        options.media = &media;
        options.protocol = [&](const QString& line) {
            protocolFile.write((line + u'\n').toUtf8());
            ++lines;
        };
        // Club ids 1..clubs are the ones the block generated. members, rows and failures add up
        // over all clubs, while message keeps only the last non-empty one.
        for (int club = 1; club <= clubs; ++club) {
            const charges::ChargeRunResult result = charges::RecomputeClubCharges(database, options, club, Year);
            members += result.members;
            rows += result.rows;
            failures += int(result.failures.size());
            if (!result.message.isEmpty())
                message = result.message;
        }
    });
    protocolFile.close();
    // The hook is cleared before the floor, so the floor's statements add nothing to the profile.
    database.setTraceHook({});
    QList<QPair<double, QString>> top;
    for (auto it = profile.begin(); it != profile.end(); ++it)
        top << qMakePair(it->first, QStringLiteral("%1x %2").arg(it->second).arg(it.key()));
    // Sorts the slowest statements first and prints at most 15. Without QEL_BENCH_PROFILE the
    // profile stays empty and nothing is printed.
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < std::min<qsizetype>(top.size(), 15); ++i)
        std::printf("  %9.1f ms  %s\n", top[i].first, qPrintable(top[i].second));
    std::printf("charge run: %d members, %d rows written, %lld protocol lines, %d failed%s\n", members, rows, lines,
                failures, message.isEmpty() ? "" : qPrintable(QStringLiteral(", stopped: ") + message));
    std::printf("  readings closed: %d\n", count(database, QStringLiteral("T_PARZ_EZ_ABL where RENR = 'ABGERECHNET'")));

    // Counts whatever charge rows of the year remain after the run.
    const int stored = count(database, QStringLiteral("T_MG_SOLL where JAHR = 2024"));
    // Created outside the timed part, so the floor measures only the insert. Its columns follow
    // the select list below in order, as insert ... select without a column list needs.
    run(database, QStringLiteral(
        "create table T_FLOOR (ID_SOLL integer, ID_MG integer, JAHR integer, BEZUG varchar(2), ID_KA integer, "
        "TEXT varchar(200), ZUSATZ varchar(200), KONTO varchar(20), ME varchar(10), GRUPPE varchar(40), NKST integer, "
        "BMENGE numeric(18,4), EBETRAG numeric(18,4), GBETRAG numeric(18,4), DATUM date, STATUS varchar(2), DA char(1), "
        "ANHANG blob sub_type text, TYP varchar(2), BERECHNUNGSART varchar(2), ID_PZ integer, GARTEN integer, "
        "ATT varchar(10), ZNUMMER varchar(25), PARZELLEN varchar(500), SIGNATUR varchar(40))"));
    // One insert ... select in one committed transaction copies every row of the year, the same
    // rows counted as stored.
    const double floorMs = bench::timeMs([&] {
        run(database, QStringLiteral(
            "insert into T_FLOOR select ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
            "EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, "
            "SIGNATUR from T_MG_SOLL where JAHR = ?"), {Year});
    });
    std::printf("floor: %d charge rows inserted server-side in one transaction\n", stored);
    bench::report("electricity charges of the year vs. inserting their rows", runMs, floorMs, 3.0, 0);
    // Exit 0 needs all three conditions: no missed target, no member whose charges failed and no
    // run stopped with a message.
    return bench::g_failed == 0 && failures == 0 && message.isEmpty() ? 0 : 1;
}
