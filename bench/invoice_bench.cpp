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

// The floor: every header, position, charge mark and total written by PSQL in one transaction.
void floorRun(db::Database& database)
{
    run(database, QStringLiteral(
        "execute block (JAHR integer = ?) as "
        "declare mg integer; declare ve integer; declare idr integer; declare p integer; "
        "declare nr varchar(30); declare s integer; declare total numeric(18,4); begin "
        "for select M.ID_MG, M.ID_VE from T_MITGL M where M.ARCHIVSATZ <> 'J' order by M.ID_MG into :mg, :ve do begin "
        "  idr = next value for G_ID_RE_VE; "
        "  nr = 'K' || :ve || '-' || right(:JAHR, 2) || lpad(:mg, 5, '0') || '01'; "
        "  insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, DATUM, "
        "                           STATUS, SUMME, OSUMME, ZA, ZM, SEL) "
        "  select :idr, :nr, M.ID_MG, M.ID_VE, M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, current_date, "
        "         'E', 0, 0, upper(left(M.ZAHLART, 1)), M.ZAHLUNGSMODUS, 'N' from T_MITGL M where M.ID_MG = :mg; "
        "  p = 0; total = 0; "
        "  for select S.ID_SOLL from T_MG_SOLL S where S.ID_MG = :mg and S.JAHR = :JAHR "
        "      and (S.RENR is null or S.RENR = '') order by S.ID_SOLL into :s do begin "
        "    p = p + 1; "
        "    insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, TEXT, ZUSATZ, ANHANG, DA, KONTO, ME, NKST, BMENGE, EBETRAG, "
        "                            GBETRAG, BEZAHLT) "
        "    select :idr, :p, S.ID_SOLL, S.TEXT, S.ZUSATZ, S.ANHANG, S.DA, S.KONTO, S.ME, S.NKST, S.BMENGE, S.EBETRAG, "
        "           round(S.BMENGE * S.EBETRAG, 2), 0 from T_MG_SOLL S where S.ID_SOLL = :s; "
        "    update T_MG_SOLL set RENR = :nr, REPOS = :p where ID_SOLL = :s; "
        "  end "
        "  select sum(GBETRAG) from T_VE_REPOS where ID_RE = :idr into :total; "
        "  update T_VE_REKOPF set SUMME = :total, OSUMME = :total where ID_RE = :idr; "
        "end end"), {Year});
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
        for (int club = 1; club <= Clubs; ++club) {
            const InvoiceRunResult result = writer.invoiceMembers(club, Year, ChargeScope::Year, QDate::currentDate());
            failures += int(result.failures().size());
        }
        writerSeconds = seconds(timer);
        std::printf("invoice writer (one transaction each): %6.2f s   %d invoices, %d positions, %d failed\n",
                    writerSeconds, count(database, QStringLiteral("T_VE_REKOPF")),
                    count(database, QStringLiteral("T_VE_REPOS")), failures);
    }

    const double ratio = floorSeconds > 0 ? writerSeconds / floorSeconds : 0;
    const bool ok = ratio <= 3.0 && failures == 0;
    std::printf("ratio writer / floor:                 %6.2f   (target <= 3.00) %s\n", ratio, ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
