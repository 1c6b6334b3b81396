// Measures the member charge run of a whole year: a generated federation (250 clubs, 25,000
// members, 22,000 plots, ten charge rows per member: contributions, insurance, arbour
// insurance, property tax A and of the public area, lease and lease of the public area,
// newspapers, work hours) is recomputed club by club by the program's charge computation, one
// transaction per member, the protocol written to a file. The floor: the same charge rows
// inserted server-side in one transaction (insert ... select of the rows the run left). Both
// on the same database in the same run. Prints both times and their ratio; the target is a
// ratio of at most 3.
//
// Usage: charge_run_bench [clubs] [members per club]   (default 250 100)

#include "billing/charges/ChargeEngine.h"

#include "BenchSupport.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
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

constexpr int Year = 2024;

void run(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database);
    db::Statement(t, sql).execute(params);
    t.commit();
}

int count(db::Database& database, const QString& tableAndCondition)
{
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + tableAndCondition).toInt();
}

// The federation, written inside the database. Each club has `perClub` members; 88 % of them
// hold a plot, some two; two plots per club are free.
void generate(db::Database& database, int clubs, int perClub)
{
    run(database, QStringLiteral(
        "execute block (CLUBS integer = ?, JAHR integer = ?) as declare c integer = 1; declare g integer = 0; begin "
        "while (g < 10) do begin "
        "  insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, BODENWERT, HEBESATZ_A, HEBESATZ_B) "
        "  values ('Gemarkung ' || :g, :JAHR, 10 + :g, 300 + 10 * :g, 400); g = g + 1; end "
        "while (c <= CLUBS) do begin "
        "  insert into T_VEREINE (ID_VE, VEREIN, NAME, ORT) values (:c, 'KGV ' || :c, 'Kleingärtnerverein ' || :c, 'Leipzig'); "
        "  insert into T_ABRVORG_VE (ID_VE, JAHR, MODUS_PACHTZINS, MODUS_PACHTZINS_OEFF, CALC_GSA, LIM_FLAECHE_LAUBE, "
        "    SOLL_PFLICHTSTUNDEN, GSA_GES, APPEND_JAHR) values (:c, :JAHR, 'F', 'G', 'J', 24, 10, 400, 'J'); "
        "  insert into T_LAUBENVER (ID_VE, ID_VER) values (:c, 1); "
        "  insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV, WERT_HV_GEB_LV, BEITRAG_HV_GEB_LV) "
        "    values (:c, 1, :JAHR, 24.5, 5000, 6); "
        "  insert into T_FLURST (ID_FL, ID_VE, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT, GSBPFLICHTIG) "
        "    values (:c, :c, 'Gemarkung ' || mod(:c, 10), :c || '/1', 40000, 0.18 + mod(:c, 7) / 100.0, 'J'); "
        "  c = c + 1; end end"), {clubs, Year});
    run(database, QStringLiteral(
        "execute block (CLUBS integer = ?, PER integer = ?, JAHR integer = ?) as "
        "declare c integer = 1; declare k integer; declare m integer; declare s integer = 0; declare p integer = 0; "
        "declare ka integer; declare i integer; begin "
        "while (c <= CLUBS) do begin "
        "  k = 1; "
        "  while (k <= PER) do begin "
        "    m = (c - 1) * PER + k; "
        "    insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, ZAHLART, STATUS, ARCHIVSATZ, UNFALLV) "
        "    values (:m, :c, :k, 'Müller', 'Jörg', iif(mod(:m, 3) = 0, 'Überweisung', 'Lastschrift'), "
        "            iif(mod(:k, 50) = 0, 'E', iif(mod(:k, 12) = 0, 'P', 'A')), 'N', iif(mod(:m, 4) = 0, 'J', 'N')); "
        "    insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN) values (:m, '2024-05-04', 1, mod(:m, 15)); "
        "    if (mod(:m, 3) = 0) then "
        "      insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1, M2, M3) values (:m, :JAHR, 1, 1, 1); "
        "    i = 0; "
        "    while (i < 10) do begin "
        "      ka = decode(i, 0, 1000, 1, 1020, 2, 2000, 3, 2510, 4, 4000, 5, 4050, 6, 5000, 7, 5200, 8, 6100, 9, 6300); "
        "      s = s + 1; "
        "      insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, KONTO, ME, NKST, BMENGE, EBETRAG, GBETRAG, "
        "                             DA, STATUS, TYP) "
        "      values (:s, :m, :JAHR, 'M', :ka, 'Kostenart ' || :ka, '4000', iif(:ka in (1020, 5000, 5200), 'm²', 'Stk'), 2, "
        "              0, decode(:ka, 1000, 36, 1020, 0.05, 2000, 4.5, 6100, 2.75, 6300, 15, 0), 0, 'N', 'A', 'P'); "
        "      i = i + 1; end "
        "    if (k <= PER * 88 / 100) then begin "
        "      p = p + 1; "
        "      insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN, FLAECHE, LFLAECHE, KL) "
        "      values (:p, :c, :c, :m, :k, 250 + mod(:p, 200), mod(:p, 30), 'P'); "
        "      insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, AKTIVIERT, LV, HVLAUBE, VERSNR) "
        "      values (:p, :p, :JAHR, 1, 'J', 'J', mod(:p, 3) * 5000, 'LV-' || :p); "
        "    end "
        "    k = k + 1; end "
        "  c = c + 1; end "
        "end"), {clubs, perClub, Year});
    run(database, QStringLiteral("alter sequence G_ID_MG_SOLL restart with 10000000"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clubs = argc > 1 ? std::atoi(argv[1]) : 250;
    const int perClub = argc > 2 ? std::atoi(argv[2]) : 100;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CHARGES.FDB"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB"), file)) {
        std::fprintf(stderr, "charge_run_bench: TEMPLATE.FDB not found beside the program\n");
        return 2;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectParams params;
    params.database = file;
    db::Database database;
    database.attach(params);

    std::printf("generating %d clubs with %d members each ...\n", clubs, perClub);
    std::fflush(stdout);
    generate(database, clubs, perClub);
    std::printf("  %d members, %d plots, %d charge rows\n", count(database, QStringLiteral("T_MITGL")),
                count(database, QStringLiteral("T_PARZ")), count(database, QStringLiteral("T_MG_SOLL")));

    QFile protocolFile(dir.filePath(QStringLiteral("protokoll.txt")));
    protocolFile.open(QIODevice::WriteOnly | QIODevice::Text);
    qint64 lines = 0;
    charges::ChargeRunOptions options;
    options.protocol = [&](const QString& line) {
        protocolFile.write((line + u'\n').toUtf8());
        ++lines;
    };
    // With QEL_BENCH_PROFILE set: the time from each statement to the next, summed per statement.
    QHash<QString, QPair<double, int>> profile;
    QElapsedTimer since;
    QString last;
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
    const double runMs = bench::timeMs([&] {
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
    database.setTraceHook({});
    QList<QPair<double, QString>> top;
    for (auto it = profile.begin(); it != profile.end(); ++it)
        top << qMakePair(it->first, QStringLiteral("%1x %2").arg(it->second).arg(it.key()));
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < std::min<qsizetype>(top.size(), 15); ++i)
        std::printf("  %9.1f ms  %s\n", top[i].first, qPrintable(top[i].second));
    std::printf("charge run: %d members, %d rows written, %lld protocol lines, %d failed%s\n", members, rows, lines,
                failures, message.isEmpty() ? "" : qPrintable(QStringLiteral(", stopped: ") + message));

    const int stored = count(database, QStringLiteral("T_MG_SOLL where JAHR = 2024"));
    run(database, QStringLiteral(
        "create table T_FLOOR (ID_SOLL integer, ID_MG integer, JAHR integer, BEZUG varchar(2), ID_KA integer, "
        "TEXT varchar(200), ZUSATZ varchar(200), KONTO varchar(20), ME varchar(10), GRUPPE varchar(40), NKST integer, "
        "BMENGE numeric(18,4), EBETRAG numeric(18,4), GBETRAG numeric(18,4), DATUM date, STATUS varchar(2), DA char(1), "
        "ANHANG blob sub_type text, TYP varchar(2), BERECHNUNGSART varchar(2), ID_PZ integer, GARTEN integer, "
        "ATT varchar(10), ZNUMMER varchar(25), PARZELLEN varchar(500), SIGNATUR varchar(40))"));
    const double floorMs = bench::timeMs([&] {
        run(database, QStringLiteral(
            "insert into T_FLOOR select ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
            "EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, "
            "SIGNATUR from T_MG_SOLL where JAHR = ?"), {Year});
    });
    std::printf("floor: %d charge rows inserted server-side in one transaction\n", stored);
    // For reference: the rows the run wrote, stored once more through P_SET_MG_SOLL by a loop
    // inside the database (as new rows of the next year), one transaction: what the procedure
    // alone costs.
    const int written = count(database, QStringLiteral("T_MG_SOLL where JAHR = 2024 and DATUM is not null"));
    const double procedureMs = bench::timeMs([&] {
        run(database, QStringLiteral(
            "execute block as declare ID_MG integer; declare ID_KA integer; declare GARTEN integer; declare ATT varchar(10); "
            "declare BMENGE numeric(18,4); declare ME varchar(10); declare EBETRAG numeric(18,4); declare TEXT varchar(200); "
            "declare ZUSATZ varchar(200); declare ANHANG blob sub_type text; declare ID_PZ integer; declare ZNUMMER varchar(25); "
            "declare DA char(1); declare PARZELLEN varchar(500); declare SIGNATUR varchar(40); begin "
            "for select ID_MG, ID_KA, GARTEN, ATT, BMENGE, ME, EBETRAG, TEXT, ZUSATZ, ANHANG, ID_PZ, ZNUMMER, DA, PARZELLEN, "
            "SIGNATUR from T_MG_SOLL where JAHR = 2024 and DATUM is not null "
            "into :ID_MG, :ID_KA, :GARTEN, :ATT, :BMENGE, :ME, :EBETRAG, :TEXT, :ZUSATZ, :ANHANG, :ID_PZ, :ZNUMMER, :DA, "
            ":PARZELLEN, :SIGNATUR do "
            "execute procedure P_SET_MG_SOLL(:ID_MG, 2025, current_date, :ID_KA, :GARTEN, :ATT, :BMENGE, :ME, :EBETRAG, 0, "
            ":TEXT, :ZUSATZ, :ANHANG, :ID_PZ, :ZNUMMER, :DA, :PARZELLEN, :SIGNATUR); end"));
    });
    std::printf("reference: the %d rows the run wrote, through P_SET_MG_SOLL inside the database: %.1f ms\n", written,
                procedureMs);
    bench::report("charge run of the year vs. inserting its rows", runMs, floorMs, 3.0, 0);
    bench::report("charge run vs. its rows through the procedure", runMs, procedureMs, 0, 0);
    return bench::g_failed == 0 && failures == 0 && message.isEmpty() ? 0 : 1;
}
