// Measures the invoice run: members with 15 open charges each are invoiced by the program's
// invoice writer (one transaction per invoice: number, header, positions, marks, totals) and,
// as the floor, the same rows are written by one block of PSQL inside the database in a single
// transaction. Both run on copies of the same generated database (embedded, in a temporary
// folder). Prints both times and their ratio; the target is a ratio of at most 3.
//
// Usage: invoice_bench [members]   (default 25000)

#include "billing/InvoiceWriter.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qel;

namespace {

constexpr int ChargesPerMember = 15;
constexpr int Year = 2024;
constexpr int Clubs = 10;

db::ConnectParams local(const QString& file)
{
    db::ConnectParams params;
    params.database = file;
    return params;
}

void run(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database);
    db::Statement(t, sql).execute(params);
    t.commit();
}

// Clubs, members and their charges of the year, written inside the database.
void generate(db::Database& database, int members)
{
    run(database, QStringLiteral(
        "execute block (CLUBS integer = ?) as declare i integer = 1; begin "
        "while (i <= CLUBS) do begin "
        "  insert into T_VEREINE (ID_VE, VEREIN, NAME, PREFIX_RE, ORT) values (:i, 'KGV ' || :i, "
        "    'Kleingärtnerverein ' || :i || ' e.V.', 'K' || :i || '-', 'Leipzig'); "
        "  i = i + 1; end end"), {Clubs});
    run(database, QStringLiteral(
        "execute block (MEMBERS integer = ?, CLUBS integer = ?, JAHR integer = ?, PER integer = ?) as "
        "declare m integer = 1; declare k integer; declare id integer = 0; begin "
        "while (m <= MEMBERS) do begin "
        "  insert into T_MITGL (ID_MG, ID_VE, MNR, NAME, VORNAME, STRASSE, PLZ, ORT, ZAHLART, ZAHLUNGSMODUS, ARCHIVSATZ) "
        "  values (:m, mod(:m, :CLUBS) + 1, :m, 'Müller', 'Jörg', 'Gartenweg ' || :m, '04109', 'Leipzig', "
        "          iif(mod(:m, 3) = 0, 'Überweisung', 'Lastschrift'), 'J', 'N'); "
        "  k = 1; "
        "  while (k <= PER) do begin "
        "    id = id + 1; "
        "    insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, KONTO, ME, NKST, BMENGE, EBETRAG, "
        "                           GBETRAG, DA, STATUS) "
        "    values (:id, :m, :JAHR, 'M', 1000 + :k * 10, 'Kostenart ' || :k, '40' || :k, 'Stk', 2, "
        "            :k + 0.5, 1.2345 * :k, round((:k + 0.5) * (1.2345 * :k), 2), 'N', 'A'); "
        "    k = k + 1; end "
        "  m = m + 1; end end"),
        {members, Clubs, Year, ChargesPerMember});
}

// The floor: the same headers, positions, charge marks and totals written by four set-wise
// statements inside the database, in one transaction. The generated charges of a member have
// consecutive keys, which gives the positions without sorting.
void floorRun(db::Database& database)
{
    QElapsedTimer step;
    step.start();
    const auto lap = [&](const char* what) {
        std::printf("  floor step %-10s %8.2f s\n", what, double(step.nsecsElapsed()) / 1e9);
        step.restart();
    };
    db::Transaction t(database);
    db::Statement(t, QStringLiteral(
        "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, DATUM, "
        "                         STATUS, SUMME, OSUMME, ZA, ZM, SEL) "
        "select M.ID_MG, 'K' || M.ID_VE || '-' || right(cast(? as varchar(4)), 2) || lpad(M.ID_MG, 5, '0') || '01', M.ID_MG, M.ID_VE, "
        "       M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, current_date, 'E', 0, 0, "
        "       upper(left(M.ZAHLART, 1)), M.ZAHLUNGSMODUS, 'N' "
        "from T_MITGL M where M.ARCHIVSATZ <> 'J'")).execute({Year});
    lap("headers");
    db::Statement(t, QStringLiteral(
        "insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, TEXT, ZUSATZ, ANHANG, DA, KONTO, ME, NKST, BMENGE, EBETRAG, "
        "                        GBETRAG, BEZAHLT) "
        "select S.ID_MG, mod(S.ID_SOLL - 1, ?) + 1, S.ID_SOLL, S.TEXT, S.ZUSATZ, "
        "       S.ANHANG, S.DA, S.KONTO, S.ME, S.NKST, S.BMENGE, S.EBETRAG, round(S.BMENGE * S.EBETRAG, 2), 0 "
        "from T_MG_SOLL S where S.JAHR = ? and (S.RENR is null or S.RENR = '') and S.GBETRAG <> 0")).execute({ChargesPerMember, Year});
    lap("positions");
    db::Statement(t, QStringLiteral(
        "update T_MG_SOLL S set S.RENR = (select K.RENR from T_VE_REKOPF K where K.ID_RE = S.ID_MG), "
        "S.REPOS = mod(S.ID_SOLL - 1, ?) + 1 "
        "where S.JAHR = ? and (S.RENR is null or S.RENR = '') and S.GBETRAG <> 0")).execute({ChargesPerMember, Year});
    lap("marks");
    db::Statement(t, QStringLiteral(
        "merge into T_VE_REKOPF K using (select ID_RE, sum(GBETRAG) as TOTAL from T_VE_REPOS group by ID_RE) X "
        "on K.ID_RE = X.ID_RE when matched then update set K.SUMME = X.TOTAL, K.OSUMME = X.TOTAL")).execute();
    lap("totals");
    t.commit();
    lap("commit");
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

int count(db::Database& database, const QString& table)
{
    return GetIBSQLResult(database, QStringLiteral("N"), QStringLiteral("select count(*) as N from ") + table).toInt();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 25000;

    QTemporaryDir dir;
    const QString floorFile = dir.filePath(QStringLiteral("FLOOR.FDB"));
    const QString writerFile = dir.filePath(QStringLiteral("WRITER.FDB"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB"), floorFile)) {
        std::fprintf(stderr, "invoice_bench: TEMPLATE.FDB not found beside the program\n");
        return 2;
    }
    QFile::setPermissions(floorFile, QFile::ReadOwner | QFile::WriteOwner);

    std::printf("generating %d members with %d charges each ...\n", members, ChargesPerMember);
    std::fflush(stdout);
    {
        db::Database database;
        database.attach(local(floorFile));
        generate(database, members);
    }
    QFile::copy(floorFile, writerFile);
    QFile::setPermissions(writerFile, QFile::ReadOwner | QFile::WriteOwner);

    double floorSeconds = 0;
    {
        db::Database database;
        database.attach(local(floorFile));
        QElapsedTimer timer;
        timer.start();
        floorRun(database);
        floorSeconds = seconds(timer);
        std::printf("floor (PSQL, one transaction):      %8.2f s   %d invoices, %d positions\n", floorSeconds,
                    count(database, QStringLiteral("T_VE_REKOPF")), count(database, QStringLiteral("T_VE_REPOS")));
        std::fflush(stdout);
    }

    double writerSeconds = 0;
    int failures = 0;
    {
        db::Database database;
        database.attach(local(writerFile));
        InvoiceWriter writer(database);
        QElapsedTimer timer;
        timer.start();
        // The window follows the run through its progress reports: the longest gap between two
        // is how long it could not repaint (target: at most 0.5 s).
        QElapsedTimer sinceReport;
        sinceReport.start();
        qint64 longestGapMs = 0;
        const InvoiceProgress progress = [&](int, int) {
            longestGapMs = std::max(longestGapMs, sinceReport.restart());
            return true;
        };
        for (int club = 1; club <= Clubs; ++club) {
            const InvoiceRunResult result =
                writer.invoiceMembers(club, Year, ChargeScope::Year, QDate::currentDate(), progress);
            failures += int(result.failures().size());
        }
        writerSeconds = seconds(timer);
        std::printf("longest gap between progress reports: %6.3f s   (target <= 0.50) %s\n", double(longestGapMs) / 1000,
                    longestGapMs <= 500 ? "ok" : "TOO LONG");
        std::printf("invoice writer (one transaction each): %6.2f s   %d invoices, %d positions, %d failed\n",
                    writerSeconds, count(database, QStringLiteral("T_VE_REKOPF")),
                    count(database, QStringLiteral("T_VE_REPOS")), failures);
    }

    const double ratio = floorSeconds > 0 ? writerSeconds / floorSeconds : 0;
    const bool ok = ratio <= 3.0 && failures == 0;
    std::printf("ratio writer / floor:                 %6.2f   (target <= 3.00) %s\n", ratio, ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
