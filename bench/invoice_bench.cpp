// Measures the invoice run on the synthetic federation (FederationData.h): the year's charges
// of every member are written from the club's member presets (server-side), then every club's
// members are invoiced by the program's invoice writer, the run the club form starts. Against
// it, each on its own copy of the same database:
//   floor    the same headers, positions, charge marks, totals and numbers kept as drawn,
//            written inside the database in one transaction: the headers by one insert, then in
//            one pass each header's charges numbered, inserted as positions and marked by key,
//            and its totals set, then the numbers kept by one insert;
//   by club  the same statements club by club, a transaction and its commit each: the runs
//            timed are one per club, and each commits what it wrote;
//   commits  the same rows server-side member by member for the first members, a transaction
//            each: the time of the commits alone is what committing every invoice on its own
//            costs, whatever the writer does besides.
// Prints the times, the ratios to the floor by club (target: the writer within 1.5 times; the
// runs timed are one per club and each must commit, so that floor is the fair one) and to the
// floor in one transaction (no target), whether the writer and the floor by club wrote the same
// rows as the floor, and the longest gap between two progress reports of the run (target: at
// most 0.5 s, so the window stays responsive). Returns 1 when a target was missed or the rows
// differ.
//
// Usage: invoice_bench [clubs]   (the first `clubs` clubs only; default every club.
//                                 QEL_BENCH_FEDERATION names a file made by qel_synth_federation
//                                 to skip the generation; QEL_BENCH_PROFILE=1 sums the run's CPU
//                                 time per statement)

#include "BenchSupport.h"
#include "FederationData.h"
#include "StatementProfile.h"

#include "billing/InvoiceWriter.h"

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include <unistd.h>

using namespace qel;

namespace {

// The invoices written member by member (a commit each takes long on a loaded machine).
constexpr int SampleInvoices = 1000;

db::ConnectParams local(const QString& file)
{
    db::ConnectParams params;
    params.database = file;
    params.pageBuffers = bench::cachePages();
    return params;
}

void execute(db::Transaction& t, const QString& sql, const db::Params& params = {})
{
    db::Statement(t, sql).execute(params);
}

qint64 number(db::Database& database, const QString& sql, const db::Params& params = {})
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, sql);
    db::ResultSet rows = select.open(params);
    return rows.next() ? rows.value(0).toInt64() : 0;
}

// The year's charges of the members of the clubs up to `lastClub`, archived members included
// (the run must skip them): one row per member preset of the member's club, the quantity 1
// where the preset names none, the total rounded to cents. Presets without a price give
// charges without an amount, which get no position.
void writeCharges(db::Database& database, int year, int lastClub)
{
    db::Transaction t(database);
    execute(t, QStringLiteral(
        "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, KONTO, ME, GRUPPE, NKST, BMENGE, EBETRAG, "
        "                       GBETRAG, DATUM, STATUS, DA, TYP, BERECHNUNGSART) "
        "select next value for G_ID_MG_SOLL, M.ID_MG, P.JAHR, 'M', P.ID_KA, P.TEXT, P.KONTO, P.ME, P.GRUPPE, P.NKST, "
        "       iif(P.BMENGE = 0, 1, P.BMENGE), P.EBETRAG, "
        "       round(iif(P.BMENGE = 0, 1, P.BMENGE) * P.EBETRAG, 2), P.DATUM, 'A', coalesce(P.DA, 'N'), P.TYP, "
        "       P.BERECHNUNGSART "
        "from T_MITGL M join T_VE_SOLL P on P.ID_VE = M.ID_VE and P.JAHR = ? and P.BEZUG = 'M' "
        "where M.ID_VE <= ? order by M.ID_MG, P.ID_KA"),
        {year, lastClub});
    t.commit();
}

// The invoice number the run gives a member's first invoice of the date: the club's prefix,
// the year's two digits, the member key's last five digits (zeros in front) and 01.
QString numberExpression()
{
    return QStringLiteral("trim(coalesce(V.PREFIX_RE, '')) || right(cast(extract(year from cast(? as date)) as "
                          "varchar(4)), 2) || right(lpad(M.ID_MG, 5, '0'), 5) || '01'");
}

// The members the run invoices: not archived, with an open charge of the year with an amount.
QString invoicedMembers()
{
    return QStringLiteral("coalesce(M.ARCHIVSATZ, 'N') <> 'J' and M.ID_VE <= ? and exists (select 1 from "
                          "T_MG_SOLL S where S.ID_MG = M.ID_MG and S.JAHR = ? and (S.RENR is null or S.RENR = '') "
                          "and S.GBETRAG <> 0)");
}

// Headers, positions, marks and totals, written by statements inside the database: for every
// member the run invoices (one call), for one club's members or for one member at a time.
// Prepared once.
class ServerSideInvoices {
public:
    enum class Scope { All, Club, Member };

    ServerSideInvoices(db::Database& database, Scope scope, int year, const QDate& date, int lastClub)
        : m_prepare(database), m_scope(scope), m_year(year), m_date(date), m_lastClub(lastClub)
    {
        const bool perMember = scope == Scope::Member;
        const bool perClub = scope == Scope::Club;
        const QString memberCondition = perMember ? QStringLiteral("M.ID_MG = ?")
                                        : perClub ? QStringLiteral("M.ID_VE = ?")
                                                  : QStringLiteral("1 = 1");
        // The headers of the member or club written: the block names its parameter, the
        // numbers' insert takes it by position.
        const QString headerKey = perMember ? QStringLiteral("K.ID_MG") : perClub ? QStringLiteral("K.ID_ABS") : QString();
        const auto headerCondition = [&](const QString& parameter) {
            return headerKey.isEmpty() ? QString() : QStringLiteral(" and ") + headerKey + QStringLiteral(" = ") + parameter;
        };
        m_headers = std::make_unique<db::Statement>(m_prepare, QStringLiteral(
            "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, DATUM, "
            "                         STATUS, SUMME, OSUMME, ZA, ZM, SEL) "
            "select next value for G_ID_RE_VE, ") + numberExpression() + QStringLiteral(", M.ID_MG, M.ID_VE, "
            "       M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, ?, 'E', 0, 0, "
            "       nullif(upper(left(trim(M.ZAHLART), 1)), ''), nullif(trim(M.ZAHLUNGSMODUS), ''), 'N' "
            "from T_MITGL M left join T_VEREINE V on V.ID_VE = M.ID_VE where ") + memberCondition
            + QStringLiteral(" and ") + invoicedMembers());
        // Positions, marks and totals in one pass: each fresh header in turn, its member's open
        // charges of the year numbered in the run's order (year, key), each written as a
        // position and marked by key, the header's totals set at its end.
        m_positions = std::make_unique<db::Statement>(m_prepare, QStringLiteral(
            "execute block (D date = ?, Y integer = ?") + (scope != Scope::All ? QStringLiteral(", M integer = ?") : QString())
            + QStringLiteral(") as "
            "declare RE type of column T_VE_REKOPF.ID_RE; declare MG type of column T_VE_REKOPF.ID_MG; "
            "declare NR type of column T_VE_REKOPF.RENR; declare POS integer; declare TOTAL numeric(18,4); "
            "declare SOLL type of column T_MG_SOLL.ID_SOLL; declare TX type of column T_MG_SOLL.TEXT; "
            "declare ZU type of column T_MG_SOLL.ZUSATZ; declare AN type of column T_MG_SOLL.ANHANG; "
            "declare DA type of column T_MG_SOLL.DA; declare KO type of column T_MG_SOLL.KONTO; "
            "declare ME type of column T_MG_SOLL.ME; declare NK type of column T_MG_SOLL.NKST; "
            "declare BM type of column T_MG_SOLL.BMENGE; declare EB type of column T_MG_SOLL.EBETRAG; "
            "declare GB numeric(18,4); "
            "begin "
            "  for select K.ID_RE, K.ID_MG, K.RENR from T_VE_REKOPF K where K.DATUM = :D and K.STATUS = 'E' and "
            "      K.SUMME = 0") + headerCondition(QStringLiteral(":M")) + QStringLiteral(
            "      into RE, MG, NR as cursor H do begin "
            "    POS = 0; TOTAL = 0; "
            "    for select S.ID_SOLL, S.TEXT, S.ZUSATZ, S.ANHANG, coalesce(S.DA, 'N'), S.KONTO, S.ME, "
            "        coalesce(S.NKST, 2), S.BMENGE, S.EBETRAG from T_MG_SOLL S where S.ID_MG = :MG and S.JAHR = :Y "
            "        and (S.RENR is null or S.RENR = '') and S.GBETRAG <> 0 order by S.JAHR, S.ID_SOLL "
            "        into SOLL, TX, ZU, AN, DA, KO, ME, NK, BM, EB do begin "
            "      POS = POS + 1; GB = round(BM * EB, 2); TOTAL = TOTAL + GB; "
            "      insert into T_VE_REPOS (ID_RE, POS, ID_SOLL, TEXT, ZUSATZ, ANHANG, DA, KONTO, ME, NKST, BMENGE, "
            "                              EBETRAG, GBETRAG, BEZAHLT) "
            "      values (:RE, :POS, :SOLL, :TX, :ZU, :AN, :DA, :KO, :ME, :NK, :BM, :EB, :GB, 0); "
            "      update T_MG_SOLL set RENR = :NR, REPOS = :POS where ID_SOLL = :SOLL; "
            "    end "
            "    update T_VE_REKOPF set SUMME = :TOTAL, OSUMME = :TOTAL where current of H; "
            "  end "
            "end"));
        // The numbers kept as drawn (T_RENR_STAND), one per stem: the run writes them too.
        m_drawn = std::make_unique<db::Statement>(m_prepare, QStringLiteral(
            "insert into T_RENR_STAND (EBENE, ID_ABS, STAMM, ZAEHLER) "
            "select 'VE', K.ID_ABS, left(K.RENR, char_length(K.RENR) - 2), cast(right(K.RENR, 2) as integer) "
            "from T_VE_REKOPF K where K.DATUM = ?") + headerCondition(QStringLiteral("?")));
        m_prepare.commit();
    }

    // Writes the invoices (of the club or member `key` when per club or member) in the
    // transaction given.
    void write(db::Transaction& t, int key = 0)
    {
        db::Params headers{m_date, m_date};
        db::Params positions{m_date, m_year};
        db::Params drawn{m_date};
        if (m_scope != Scope::All) {
            headers.emplace_back(key);
            positions.emplace_back(key);
            drawn.emplace_back(key);
        }
        headers.insert(headers.end(), {m_lastClub, m_year});
        for (db::Statement* s : {m_headers.get(), m_positions.get(), m_drawn.get()})
            s->setTransaction(t);
        m_headers->execute(headers);
        m_positions->execute(positions);
        m_drawn->execute(drawn);
    }

private:
    db::Transaction m_prepare;
    Scope m_scope;
    int m_year;
    QDate m_date;
    int m_lastClub;
    std::unique_ptr<db::Statement> m_headers, m_positions, m_drawn;
};

// What an invoice run left: invoices, positions, distinct numbers, the sum of the totals and
// the charges marked.
struct Outcome {
    qint64 invoices = 0, positions = 0, numbers = 0, marked = 0, drawn = 0;
    Money total;
    QByteArray fingerprint;

    static Outcome of(db::Database& database)
    {
        Outcome o;
        o.invoices = number(database, QStringLiteral("select count(*) from T_VE_REKOPF"));
        o.positions = number(database, QStringLiteral("select count(*) from T_VE_REPOS"));
        o.numbers = number(database, QStringLiteral("select count(distinct ID_ABS || '/' || RENR) from T_VE_REKOPF"));
        o.marked = number(database, QStringLiteral("select count(*) from T_MG_SOLL where RENR > ''"));
        o.drawn = number(database, QStringLiteral("select count(*) from T_RENR_STAND"));
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        db::Statement sum(t, QStringLiteral("select coalesce(sum(SUMME), 0) from T_VE_REKOPF"));
        db::ResultSet rows = sum.open();
        o.total = rows.next() ? rows.value(0).toMoney() : Money();
        rows.close();
        // Every position with its header's number and totals and its charge's marks.
        db::Statement positions(t, QStringLiteral(
            "select K.RENR, K.ID_MG, K.STATUS, K.SUMME, K.OSUMME, P.POS, P.ID_SOLL, P.TEXT, P.ZUSATZ, P.ANHANG, P.DA, "
            "P.KONTO, P.ME, P.NKST, P.BMENGE, P.EBETRAG, P.GBETRAG, P.BEZAHLT, S.RENR, S.REPOS "
            "from T_VE_REPOS P join T_VE_REKOPF K on K.ID_RE = P.ID_RE left join T_MG_SOLL S on S.ID_SOLL = P.ID_SOLL "
            "order by K.ID_ABS, K.RENR, P.POS"));
        db::ResultSet all = positions.open();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        while (all.next()) {
            QString line;
            for (const Value& v : all.row())
                line += v.toString() + u'|';
            hash.addData(line.toUtf8());
        }
        all.close();
        // And the numbers kept as drawn.
        db::Statement drawn(t, QStringLiteral("select EBENE, ID_ABS, STAMM, ZAEHLER from T_RENR_STAND order by 1, 2, 3"));
        db::ResultSet stems = drawn.open();
        while (stems.next()) {
            QString line;
            for (const Value& v : stems.row())
                line += v.toString() + u'|';
            hash.addData(line.toUtf8());
        }
        o.fingerprint = hash.result().toHex().left(16);
        return o;
    }
    bool operator==(const Outcome& o) const
    {
        return invoices == o.invoices && positions == o.positions && numbers == o.numbers && marked == o.marked
               && drawn == o.drawn && total == o.total && fingerprint == o.fingerprint;
    }
    void print(const char* what) const
    {
        std::printf("  %-8s %lld invoices, %lld positions, %lld numbers (%lld kept as drawn), %lld charges marked, "
                    "total %s, fingerprint %s\n", what, invoices, positions, numbers, drawn, marked,
                    qPrintable(total.toShortString()), fingerprint.constData());
    }
};

// The keys of the clubs up to `lastClub`, in the order the runs take them.
QList<int> clubsUpTo(db::Database& database, int lastClub)
{
    QList<int> keys;
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, QStringLiteral("select ID_VE from T_VEREINE where ID_VE <= ? order by ID_VE"));
    db::ResultSet rows = select.open({lastClub});
    while (rows.next())
        keys << rows.value(0).toInt();
    return keys;
}

// A copy of the database file, attached.
std::unique_ptr<db::Database> copyOf(const QString& source, const QString& target)
{
    if (!QFile::copy(source, target))
        throw std::runtime_error(qPrintable(QStringLiteral("%1 could not be copied").arg(source)));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // The copy and the phase before leave the system with pages to write back: written now,
    // they do not land in the next phase's time.
    ::sync();
    auto database = std::make_unique<db::Database>();
    database->attach(local(target));
    return database;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("load average at the start: %s\n", bench::loadAverage().constData());
    std::unique_ptr<bench::FederationDatabase> federation;
    try {
        federation = std::make_unique<bench::FederationDatabase>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invoice_bench: %s\n", e.what());
        return 2;
    }
    db::Database& source = federation->db();
    const int year = federation->year();
    const QDate date(year, 3, 15);
    const int clubs = int(number(source, QStringLiteral("select count(*) from T_VEREINE")));
    const int lastClub = argc > 1 ? std::atoi(argv[1]) : int(number(source, QStringLiteral("select max(ID_VE) from T_VEREINE")));
    if (number(source, QStringLiteral("select count(*) from T_VE_REKOPF")) != 0) {
        std::fprintf(stderr, "invoice_bench: the federation holds invoices already\n");
        return 2;
    }
    const double chargesMs = bench::timeMs([&] { writeCharges(source, year, lastClub); });
    std::printf("year %d, %d clubs (up to ID_VE %d): %lld members (%lld archived), %lld charges written in %.1f s\n",
                year, clubs, lastClub,
                number(source, QStringLiteral("select count(*) from T_MITGL where ID_VE <= ?"), {lastClub}),
                number(source, QStringLiteral("select count(*) from T_MITGL where ID_VE <= ? and ARCHIVSATZ = 'J'"),
                       {lastClub}),
                number(source, QStringLiteral("select count(*) from T_MG_SOLL")), chargesMs / 1000);
    std::fflush(stdout);
    source.detach();

    QTemporaryDir dir;
    double floorMs = 0, perClubMs = 0, perMemberMs = 0, commitsMs = 0, writerMs = 0;
    double floorCpuMs = 0, perClubCpuMs = 0, writerCpuMs = 0; // the process's CPU time (the engine runs in it)
    int sampled = 0;
    Outcome floor, perClub, writer;
    qint64 longestGapMs = 0, longestAfterRecipientMs = 0, longestAtStartMs = 0;
    int reports = 0, gapsOverTarget = 0;
    int failures = 0;
    try {
        {
            auto database = copyOf(federation->path(), dir.filePath(QStringLiteral("FLOOR.FDB")));
            ServerSideInvoices invoices(*database, ServerSideInvoices::Scope::All, year, date, lastClub);
            const double cpuBefore = bench::processCpuMs();
            floorMs = bench::timeMs([&] {
                db::Transaction t(*database);
                invoices.write(t);
                t.commit();
            });
            floorCpuMs = bench::processCpuMs() - cpuBefore;
            floor = Outcome::of(*database);
            floor.print("floor");
        }
        // The same club by club, a transaction each: the runs the bench times are one per club,
        // and each ends with its commit, as a user's run must.
        {
            auto database = copyOf(federation->path(), dir.filePath(QStringLiteral("CLUBS.FDB")));
            const QList<int> clubKeys = clubsUpTo(*database, lastClub);
            ServerSideInvoices invoices(*database, ServerSideInvoices::Scope::Club, year, date, lastClub);
            const double cpuBefore = bench::processCpuMs();
            perClubMs = bench::timeMs([&] {
                for (int club : clubKeys) {
                    db::Transaction t(*database);
                    invoices.write(t, club);
                    t.commit();
                }
            });
            perClubCpuMs = bench::processCpuMs() - cpuBefore;
            perClub = Outcome::of(*database);
            perClub.print("by club");
        }
        // Member by member with a commit each, on the first members only (a commit each takes
        // long): the time of the commits alone is what committing every invoice costs.
        {
            auto database = copyOf(federation->path(), dir.filePath(QStringLiteral("COMMITS.FDB")));
            QList<int> members;
            {
                db::Transaction t(*database, db::Transaction::Mode::ReadOnly);
                db::Statement select(t, QStringLiteral("select first ") + QString::number(SampleInvoices)
                                            + QStringLiteral(" M.ID_MG from T_MITGL M where ") + invoicedMembers()
                                            + QStringLiteral(" order by M.ID_MG"));
                db::ResultSet rows = select.open({lastClub, year});
                while (rows.next())
                    members << rows.value(0).toInt();
            }
            sampled = int(members.size());
            ServerSideInvoices invoices(*database, ServerSideInvoices::Scope::Member, year, date, lastClub);
            perMemberMs = bench::timeMs([&] {
                for (int member : members) {
                    db::Transaction t(*database);
                    invoices.write(t, member);
                    commitsMs += bench::timeMs([&] { t.commit(); });
                }
            });
        }
        {
            auto database = copyOf(federation->path(), dir.filePath(QStringLiteral("WRITER.FDB")));
            const QList<int> clubKeys = clubsUpTo(*database, lastClub);
            // The window follows the run through its progress reports: the longest gap between
            // two (and from the start to the first) is how long it could not repaint.
            QElapsedTimer sinceReport;
            const InvoiceProgress progress = [&](int done, int) {
                const qint64 gap = sinceReport.restart();
                longestGapMs = std::max(longestGapMs, gap);
                qint64& kind = done == 0 ? longestAtStartMs : longestAfterRecipientMs;
                kind = std::max(kind, gap);
                ++reports;
                gapsOverTarget += gap > 500 ? 1 : 0;
                return true;
            };
            const TStorage settings; // numbers from the keys
            InvoiceWriter run(*database, settings);
            bench::StatementProfile profile(*database);
            const double cpuBefore = bench::processCpuMs();
            writerMs = bench::timeMs([&] {
                sinceReport.start();
                for (int club : clubKeys) {
                    const InvoiceRunResult result = run.invoiceMembers(club, year, ChargeScope::Year, date, progress);
                    failures += int(result.failures().size());
                }
                longestGapMs = std::max(longestGapMs, sinceReport.elapsed());
            });
            writerCpuMs = bench::processCpuMs() - cpuBefore;
            profile.print();
            writer = Outcome::of(*database);
            writer.print("writer");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invoice_bench: %s\n", e.what());
        return 2;
    }

    std::printf("writer wrote the same rows as the floor: %s; %d recipients failed\n", writer == floor ? "yes" : "NO",
                failures);
    // Against the floor's statements committed club by club, as the timed runs commit.
    std::printf("the floor club by club, a commit each, wrote the same rows: %s\n", perClub == floor ? "yes" : "NO");
    bench::report("invoice run vs. the floor committed by club", writerMs, perClubMs, 1.5, 0);
    // CPU time is less at the mercy of other processes than the time a run takes.
    std::printf("%-50s %9.1f s   floor %9.1f s   ratio %6.2f\n", "  CPU time of the run vs. of that floor",
                writerCpuMs / 1000, perClubCpuMs / 1000, perClubCpuMs > 0 ? writerCpuMs / perClubCpuMs : 0);
    // The floor in one transaction does less than the runs must: one commit for every club.
    bench::report("invoice run vs. the floor in one transaction", writerMs, floorMs, 0, 0);
    std::printf("%-50s %9.1f s   floor %9.1f s   ratio %6.2f\n", "  CPU time of the run vs. of that floor",
                writerCpuMs / 1000, floorCpuMs / 1000, floorCpuMs > 0 ? writerCpuMs / floorCpuMs : 0);
    // The sample's times scaled to every invoice of the floor.
    const double scale = sampled > 0 ? double(floor.invoices) / sampled : 0;
    std::printf("member by member, server-side, a commit each (first %d invoices, scaled to %lld):\n", sampled,
                floor.invoices);
    bench::report("  the whole", perMemberMs * scale, floorMs, 0, 0);
    bench::report("  the commits alone", commitsMs * scale, floorMs, 0, 0);
    std::printf("%-50s %9lld ms  (after a recipient: %lld ms; at a club's start: %lld ms)\n",
                "longest gap between progress reports", longestGapMs, longestAfterRecipientMs, longestAtStartMs);
    std::printf("%-50s %9d of %d reports\n", "gaps longer than 500 ms", gapsOverTarget, reports);
    std::printf("%-50s %9lld ms  (target <= 500) %s\n", "longest gap between progress reports", longestGapMs,
                bench::met(longestGapMs <= 500) ? "ok" : "MISSED");
    std::printf("load average at the end: %s\n", bench::loadAverage().constData());
    const bool ok = bench::g_failed == 0 && failures == 0 && writer == floor && perClub == floor;
    return ok ? 0 : 1;
}
