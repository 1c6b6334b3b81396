// Measures the member charge run of a whole year on the synthetic federation (250 clubs, 25,000
// members, 22,000 plots, 40,000 meters, their readings; see FederationData.h): every member
// that is not archived gets the club's presets of the year as charges (not timed), then every
// club is recomputed by the program's charge computation with every cost type the data carry,
// water and electricity included, the protocol written to a file.
//
// The floor (target: the run within 1.5 times of it) does what the run must do without the
// program's computation, on a copy of the database as the run starts from it (the same tables,
// rows, indexes and triggers; each phase attached afresh, alone, after the system wrote back
// what came before):
//   * the same commits at the same points: per club the run's lock row written and committed,
//     held locked in a transaction of its own, the run's record written and committed, then
//     one transaction for each transaction the run committed its members in (the members a
//     run's transaction locked tell which), each noting itself in the record, then record and
//     lock row removed in the holding transaction's commit;
//   * in each of them the same inputs read set-wise, by one plain select each for the
//     transaction's members (their rows locked), their charge rows of the year, their plots
//     with parcels and garden-house policies, their meters and open readings of both media and
//     their work hours, and at a club's start its billing settings and presets;
//   * the same writes: every row the run removed deleted by key, every row it updated updated
//     by key in the same columns, every row it added inserted with the same key, every reading
//     it marked as billed marked, each statement prepared once and sent per row as the run's.
//     The values are the run's own, read from its result before the floor is timed (the rows
//     carry the transaction that wrote them), so the floor computes nothing; the floor's rows
//     must then give the run's fingerprint.
//   Left out, as what only the computation asks for: the stored procedures it calls (newspapers,
//   property tax, premiums, open amounts), the club's main meters and vacant plots, the
//   savepoint per member and the look at the other seats' runs when a club's run ends.
// Printed beside it, without a target: the same rows inserted into an empty table with the
// charge table's key and indexes by one statement in one transaction (the former floor), and
// one transaction per member (what a commit per member costs on this machine).
// A fingerprint of the rows written (every column but key and date) and of the protocol is
// printed, so that two builds can be compared for identical results. The record each club's run
// keeps while it runs (its lock and record started and ended in commits of their own) is timed
// once more alone.
//
// Usage: charge_run_bench [n [clubs]]   (the per-member line on every n-th member only, its
//                               time scaled by n; default 1: every member. With `clubs` only the
//                               first clubs are computed (for a profile; the fair floor takes
//                               the same clubs, the other lines every club's rows).
//                               QEL_BENCH_FEDERATION names a file made by qel_synth_federation
//                               to skip the generation; QEL_BENCH_PROFILE=1 sums the CPU time
//                               per statement of the run and of the fair floor)

#include "billing/ChargeRunRecords.h"
#include "billing/charges/ChargeEngine.h"
#include "billing/charges/MediaChargeAdapter.h"

#include "BenchSupport.h"
#include "FederationData.h"
#include "StatementProfile.h"

#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementOnUse.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <unistd.h>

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
// The columns a charge row is written with, the key first.
const char* const ChargeColumns =
    "ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, EBETRAG, GBETRAG, DATUM, "
    "STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, SIGNATUR";
// The columns the run's update of an open row sets.
const char* const UpdatedColumns[] = {"DATUM", "GARTEN", "ATT",    "BMENGE", "ME", "EBETRAG",   "GBETRAG", "TEXT",
                                      "ZUSATZ", "ANHANG", "ID_PZ", "ZNUMMER", "DA", "PARZELLEN", "SIGNATUR"};
// The readings of the two media, which the run marks as billed when their consumption is 0.
const char* const ReadingTables[] = {"T_PARZ_EZ_ABL", "T_PARZ_WZ_ABL"};

// What the run wrote in one of its transactions, for the floor to write again.
struct FloorSlice {
    qint64 transaction = 0; // the run's transaction
    int club = 0;
    int firstMember = 0; // it computed the club's members from first to last
    int lastMember = 0;
    int members = 0;
    std::vector<int> deleted;             // keys of the rows it removed
    std::vector<VarArray> updated;        // the updated columns, the key last
    std::vector<VarArray> inserted;       // the added rows (ChargeColumns)
    std::vector<qint64> closedReadings[2]; // by ReadingTables
};

struct FloorPlan {
    std::vector<int> clubs;
    std::vector<FloorSlice> slices; // in the order the run committed them
    int updates = 0, inserts = 0, deletes = 0, closed = 0;
    // Rows written in another transaction than the one that locked their member (a member
    // computed again after a question): the floor writes them where the run did.
    int misplaced = 0;
};

// What the run wrote, read from its database (`after`) and from the copy of the database as the
// run started from it (`before`): every row version newer than `since` is the run's, and the
// member rows it locked tell which transaction computed which members.
FloorPlan PlanFairFloor(db::Database& after, db::Database& before, const std::vector<int>& clubs, qint64 since)
{
    FloorPlan plan;
    plan.clubs = clubs;
    std::map<qint64, FloorSlice> byTransaction;
    QHash<int, qint64> memberTransaction;
    db::Transaction t(after, db::Transaction::Mode::Snapshot);
    {
        db::Statement select(t, QStringLiteral(
            "select RDB$RECORD_VERSION, ID_VE, ID_MG from T_MITGL where RDB$RECORD_VERSION > ?"));
        db::ResultSet rows = select.open({since});
        while (rows.next()) {
            const qint64 transaction = rows.value(0).toInt64();
            const int member = rows.value(2).toInt();
            FloorSlice& slice = byTransaction[transaction];
            if (slice.members++ == 0) {
                slice.transaction = transaction;
                slice.club = rows.value(1).toInt();
                slice.firstMember = slice.lastMember = member;
            }
            slice.firstMember = std::min(slice.firstMember, member);
            slice.lastMember = std::max(slice.lastMember, member);
            memberTransaction.insert(member, transaction);
        }
    }
    // The slice of a member's rows; a row written in another transaction than its member's
    // lock is counted.
    const auto sliceOf = [&](int member, std::optional<qint64> writtenIn = std::nullopt) -> FloorSlice* {
        auto it = byTransaction.find(memberTransaction.value(member));
        if (writtenIn && (it == byTransaction.end() || it->first != *writtenIn)) {
            ++plan.misplaced;
            if (byTransaction.count(*writtenIn))
                it = byTransaction.find(*writtenIn);
        }
        return it == byTransaction.end() ? nullptr : &it->second;
    };
    QHash<int, int> keysBefore; // key → member
    {
        db::Transaction read(before, db::Transaction::Mode::ReadOnly);
        db::Statement select(read, QStringLiteral("select ID_SOLL, ID_MG from T_MG_SOLL"));
        db::ResultSet rows = select.open();
        while (rows.next())
            keysBefore.insert(rows.value(0).toInt(), rows.value(1).toInt());
    }
    QSet<int> keysAfter;
    {
        db::Statement select(t, QStringLiteral("select RDB$RECORD_VERSION, %1 from T_MG_SOLL").arg(QLatin1String(ChargeColumns)));
        db::ResultSet rows = select.open();
        std::vector<int> updated;
        for (const char* column : UpdatedColumns)
            updated.push_back(rows.columnIndex(QLatin1String(column)));
        while (rows.next()) {
            const int key = rows.value(1).toInt();
            keysAfter.insert(key);
            const qint64 transaction = rows.value(0).toInt64();
            if (transaction <= since)
                continue;
            FloorSlice* slice = sliceOf(rows.value(2).toInt(), transaction);
            if (!slice)
                throw std::runtime_error("a written charge row belongs to no member the run computed");
            if (keysBefore.contains(key)) {
                VarArray values;
                for (int index : updated)
                    values.push_back(rows.value(index));
                values.push_back(key);
                slice->updated.push_back(std::move(values));
                ++plan.updates;
            } else {
                VarArray values = rows.takeRow();
                values.erase(values.begin());
                slice->inserted.push_back(std::move(values));
                ++plan.inserts;
            }
        }
    }
    for (auto it = keysBefore.cbegin(); it != keysBefore.cend(); ++it) {
        if (keysAfter.contains(it.key()))
            continue;
        FloorSlice* slice = sliceOf(it.value());
        if (!slice)
            throw std::runtime_error("a removed charge row belongs to no member the run computed");
        slice->deleted.push_back(it.key());
        ++plan.deletes;
    }
    for (int medium = 0; medium < 2; ++medium) {
        db::Statement select(t, QStringLiteral("select RDB$RECORD_VERSION, ID_ABL from %1 where RDB$RECORD_VERSION > ?")
                                    .arg(QLatin1String(ReadingTables[medium])));
        db::ResultSet rows = select.open({since});
        while (rows.next()) {
            auto it = byTransaction.find(rows.value(0).toInt64());
            if (it == byTransaction.end())
                throw std::runtime_error("a reading was written outside the run's transactions");
            it->second.closedReadings[medium].push_back(rows.value(1).toInt64());
            ++plan.closed;
        }
    }
    for (auto& [transaction, slice] : byTransaction) {
        // In key order: the keys were drawn in the order the run added the rows.
        std::sort(slice.deleted.begin(), slice.deleted.end());
        std::sort(slice.inserted.begin(), slice.inserted.end(),
                  [](const VarArray& a, const VarArray& b) { return a[0].toInt() < b[0].toInt(); });
        plan.slices.push_back(std::move(slice));
    }
    return plan;
}

// The fair floor's work on a database as the run started from it (see the top of the file).
class FairFloor {
public:
    FairFloor(db::Database& database, int year) : m_database(database), m_year(year) {}
    ~FairFloor() { m_statements.clear(); }
    FairFloor(const FairFloor&) = delete;
    FairFloor& operator=(const FairFloor&) = delete;

    void write(const FloorPlan& plan)
    {
        const RunSeat seat = ThisSeat();
        auto slice = plan.slices.begin();
        for (int club : plan.clubs) {
            qint64 record = 0;
            {
                db::Transaction t(m_database);
                record = statement(t, QStringLiteral("insert into T_SOLL_LAUF_SPERREN (ID_LAUF) values "
                                                     "(next value for G_ID_SOLL_LAUF) returning ID_LAUF"))
                             .execute()
                             .at(0)
                             .toInt64();
                t.commit();
                ++m_commits;
            }
            db::Transaction lock(m_database);
            {
                db::ResultSet held =
                    statement(lock, QStringLiteral("select ID_LAUF from T_SOLL_LAUF_SPERREN where ID_LAUF = ? with lock"))
                        .open({record});
                held.next();
            }
            {
                db::Transaction t(m_database);
                statement(t, QStringLiteral(
                    "insert into T_SOLL_LAEUFE (ID_LAUF, ART, ID_VE, JAHR, KOSTENARTEN, RECHNER, BENUTZER, BEGINN, STAND, "
                    "LAUFT) values (?, 'M', ?, ?, null, ?, ?, current_timestamp, current_timestamp, ?)"))
                    .execute({record, club, m_year, seat.computer.left(100), seat.user.left(100),
                              QStringLiteral("M;%1;%2").arg(club).arg(m_year)});
                t.commit();
                ++m_commits;
            }
            for (bool first = true; slice != plan.slices.end() && slice->club == club; ++slice, first = false) {
                db::Transaction t(m_database);
                readSlice(t, *slice, first);
                writeSlice(t, *slice);
                statement(t, QStringLiteral("update T_SOLL_LAEUFE set STAND = current_timestamp where ID_LAUF = ?"))
                    .execute({record});
                t.commit();
                ++m_commits;
            }
            statement(lock, QStringLiteral("delete from T_SOLL_LAEUFE where ID_LAUF = ?")).execute({record});
            statement(lock, QStringLiteral("delete from T_SOLL_LAUF_SPERREN where ID_LAUF = ?")).execute({record});
            lock.commit();
            ++m_commits;
        }
        if (slice != plan.slices.end())
            throw std::runtime_error("the run's transactions do not follow its clubs");
    }

    qint64 rowsRead() const { return m_rowsRead; }
    int commits() const { return m_commits; }

private:
    db::Statement& statement(db::Transaction& t, const QString& sql) { return m_statements.in(t, sql); }

    void read(db::Transaction& t, const QString& sql, const db::Params& params)
    {
        db::ResultSet rows = statement(t, sql).open(params);
        while (rows.next())
            ++m_rowsRead;
    }

    void readSlice(db::Transaction& t, const FloorSlice& slice, bool clubStart)
    {
        if (clubStart) {
            read(t, QStringLiteral(
                "select LV_ALS_SUMME, SOLL_PFLICHTSTUNDEN, MODUS_PACHTZINS, DELP100, LIM_FLAECHE_LAUBE, APPEND_JAHR, "
                "CALC_GSA, CALC_GSB, HZ_WASSER, HZ_ENERGIE, AZ_WASSER_VON, AZ_WASSER_BIS, AZ_ENERGIE_VON, AZ_ENERGIE_BIS, "
                "VORSCH_WASSER, VORSCH_ENERGIE, VORSCH_MODE_WASSER, VORSCH_MODE_ENERGIE, AZ_PFSTUNDEN_VON, "
                "AZ_PFSTUNDEN_BIS, GSA_GES, MODUS_PACHTZINS_OEFF, ABRMODUS_LV from T_ABRVORG_VE where ID_VE = ? and JAHR = ?"),
                 {slice.club, m_year});
            read(t, QStringLiteral("select ID_KA, TEXT, DA, ID_SOLL from T_VE_SOLL where ID_VE = ? and JAHR = ? and BEZUG = 'M'"),
                 {slice.club, m_year});
        }
        const int first = slice.firstMember;
        const int last = slice.lastMember;
        read(t, QStringLiteral(
            "select ID_MG, STATUS, BBEFREIT, ZBEFREIT, ARBBEFREIT, UNFALLV, HAFTPFLICHTV, RECHTSSCHUTZV, ZAHLART, EMAIL "
            "from T_MITGL where ID_VE = ? and ID_MG between ? and ? and coalesce(ARCHIVSATZ, 'N') <> 'J' with lock"),
             {slice.club, first, last});
        read(t, QStringLiteral(
            "select S.ID_SOLL, S.ID_MG, S.ID_KA, S.JAHR, coalesce(S.ID_PZ, 0), S.ME, "
            "iif((S.RENR is null or S.RENR = '') and S.ANHANG containing '***', S.ANHANG, null), "
            "S.EBETRAG, S.BMENGE, S.TEXT, S.RENR, S.DA, S.ZNUMMER, "
            "S.GBETRAG, S.KONTO, S.GRUPPE, S.NKST, S.STATUS, S.TYP, S.BERECHNUNGSART "
            "from T_MG_SOLL S where S.ID_MG between ? and ? and S.JAHR = ?"),
             {first, last, m_year});
        read(t, QStringLiteral(
            "select P.ID_MG, P.ID_PZ, P.ID_FL, P.ID_VP, P.ID_VE, P.GARTEN, P.ATT, P.KL, P.FLAECHE, P.LFLAECHE, P.GSA, P.GSB, "
            "P.ELT, P.WASSER, F.FLURSTUECK, F.TEILSTUECK, F.EPACHT, F.GSBPFLICHTIG, F.GEMARKUNG, L.ID_LV, L.VERSNR, "
            "L.ABSCHLUSSDATUM from T_PARZ P left join T_FLURST F on F.ID_FL = P.ID_FL "
            "left join T_PARZ_LAUBENVERS L on L.ID_PZ = P.ID_PZ and L.JAHR = ? and L.AKTIVIERT = 'J' "
            "where P.ID_MG between ? and ?"),
             {m_year, first, last});
        for (const auto& [meters, readings, connection] :
             {std::tuple("T_PARZ_EZ", "T_PARZ_EZ_ABL", "ELT"), std::tuple("T_PARZ_WZ", "T_PARZ_WZ_ABL", "WASSER")}) {
            read(t, QStringLiteral("select Z.ID_PZ, Z.ZNUMMER, Z.AKTIV, Z.GUTHABEN, Z.ANGELEGT from T_PARZ P "
                                   "join %1 Z on Z.ID_PZ = P.ID_PZ where P.ID_MG between ? and ? and P.%2 = 'J'")
                        .arg(QLatin1String(meters), QLatin1String(connection)),
                 {first, last});
            read(t, QStringLiteral("select A.ID_ABL, A.ID_PZ, A.ZNUMMER, A.DATUM, A.ANFSTAND, A.ENDSTAND, A.VERBRAUCH "
                                   "from T_PARZ P join %1 A on A.ID_PZ = P.ID_PZ where P.ID_MG between ? and ? "
                                   "and P.%2 = 'J' and (A.RENR is null or A.RENR = '')")
                        .arg(QLatin1String(readings), QLatin1String(connection)),
                 {first, last});
        }
        read(t, QStringLiteral("select ID_MG, DATUM, STUNDEN, RENR from T_MITGL_ARBL where ID_MG between ? and ?"),
             {first, last});
    }

    void writeSlice(db::Transaction& t, const FloorSlice& slice)
    {
        for (int key : slice.deleted)
            statement(t, QStringLiteral("delete from T_MG_SOLL where ID_SOLL = ? and (RENR is null or RENR = '')"))
                .execute({key});
        for (const VarArray& values : slice.updated)
            statement(t, QStringLiteral(
                "update T_MG_SOLL set DATUM = ?, GARTEN = ?, ATT = ?, BMENGE = ?, ME = ?, EBETRAG = ?, GBETRAG = ?, "
                "TEXT = ?, ZUSATZ = ?, ANHANG = ?, ID_PZ = ?, ZNUMMER = ?, DA = ?, PARZELLEN = ?, SIGNATUR = ? "
                "where ID_SOLL = ? and (RENR is null or RENR = '')"))
                .execute(values);
        for (const VarArray& values : slice.inserted)
            statement(t, QStringLiteral("insert into T_MG_SOLL (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(QLatin1String(ChargeColumns)))
                .execute(values);
        for (int medium = 0; medium < 2; ++medium)
            for (qint64 reading : slice.closedReadings[medium])
                statement(t, QStringLiteral("update %1 set RENR = 'ABGERECHNET' where ID_ABL = ?")
                                 .arg(QLatin1String(ReadingTables[medium])))
                    .execute({reading});
    }

    db::Database& m_database;
    int m_year;
    db::StatementCache m_statements;
    qint64 m_rowsRead = 0;
    int m_commits = 0;
};

// Readings marked as billed, in both media.
int closedReadings(db::Database& database)
{
    return count(database, QStringLiteral("T_PARZ_EZ_ABL where RENR = 'ABGERECHNET'"))
           + count(database, QStringLiteral("T_PARZ_WZ_ABL where RENR = 'ABGERECHNET'"));
}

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
    // Counted now: read once the run's database is attached afresh, they would leave it pages the
    // floor's does not have.
    const QString counts =
        QStringLiteral("  %1 members (%2 not archived), %3 plots, %4 meters, %5 readings, %6 charge rows from the presets "
                       "(%7 s)\n")
            .arg(count(database, QStringLiteral("T_MITGL")))
            .arg(count(database, QStringLiteral("T_MITGL where coalesce(ARCHIVSATZ, 'N') <> 'J'")))
            .arg(count(database, QStringLiteral("T_PARZ")))
            .arg(count(database, QStringLiteral("T_PARZ_EZ")) + count(database, QStringLiteral("T_PARZ_WZ")))
            .arg(count(database, QStringLiteral("T_PARZ_EZ_ABL")) + count(database, QStringLiteral("T_PARZ_WZ_ABL")))
            .arg(count(database, QStringLiteral("T_MG_SOLL where JAHR = ?"), {year}))
            .arg(presetsMs / 1000, 0, 'f', 1);
    std::vector<int> clubs = keys(database, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"));
    if (argc > 2)
        clubs.resize(std::min(clubs.size(), size_t(std::max(1, std::atoi(argv[2])))));

    // The fair floor's database: a copy of the one the run starts from. Both are attached afresh
    // before their phase, alone, after the system wrote back what came before.
    QTemporaryDir dir;
    const QString floorFile = dir.filePath(QStringLiteral("FLOOR.FDB"));
    database.detach();
    if (!QFile::copy(federation->path(), floorFile)) {
        std::fprintf(stderr, "charge_run_bench: %s could not be copied\n", qPrintable(federation->path()));
        return 2;
    }
    QFile::setPermissions(floorFile, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectParams floorParams = federation->params();
    floorParams.database = floorFile;
    ::sync();
    database.attach(federation->params());
    std::fputs(qPrintable(counts), stdout);
    std::fflush(stdout);
    // Every row version the run writes is newer than this transaction.
    qint64 before = 0;
    {
        db::Transaction t(database, db::Transaction::Mode::ReadOnly);
        before = t.id();
    }

    QFile protocolFile(dir.filePath(QStringLiteral("protokoll.txt")));
    protocolFile.open(QIODevice::WriteOnly | QIODevice::Text);
    qint64 lines = 0;
    QCryptographicHash protocolHash(QCryptographicHash::Sha1);
    ScriptedPrompter prompter;
    prompter.setDecliningUnplanned(true);
    int members = 0, rows = 0, failures = 0;
    QString message;
    double runMs = 0, runCpuMs = 0;
    {
        bench::StatementProfile profile(database);
        const double cpuBefore = bench::processCpuMs();
        runMs = bench::timeMs([&] {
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
        runCpuMs = bench::processCpuMs() - cpuBefore;
        profile.print();
    }
    protocolFile.close();
    const QByteArray runFingerprint = rowsFingerprint(database, year);
    const int runClosed = closedReadings(database);
    std::printf("charge run: %zu clubs, %d members, %d rows written, %lld protocol lines, %d failed, %lld questions, "
                "%lld messages%s\n",
                clubs.size(), members, rows, lines, failures, qint64(prompter.questions().size()),
                qint64(prompter.messages().size()),
                message.isEmpty() ? "" : qPrintable(QStringLiteral(", stopped: ") + message));
    std::printf("  fingerprint of the rows %s, of the protocol %s\n", runFingerprint.constData(),
                protocolHash.result().toHex().left(16).constData());
    std::fflush(stdout);

    // The fair floor: what the run wrote, read from its result, written again on the copy.
    double floorMs = 0, floorCpuMs = 0;
    FloorPlan plan;
    int floorCommits = 0;
    qint64 floorRowsRead = 0;
    bool sameRows = false;
    try {
        {
            db::Database copy;
            copy.attach(floorParams);
            plan = PlanFairFloor(database, copy, clubs, before);
        }
        std::printf("fair floor: %zu clubs, %zu transactions of the run (%.1f members each), %d updated, %d inserted, "
                    "%d deleted, %d readings marked as billed%s\n",
                    plan.clubs.size(), plan.slices.size(),
                    plan.slices.empty() ? 0.0 : double(members) / double(plan.slices.size()), plan.updates, plan.inserts,
                    plan.deletes, plan.closed,
                    plan.misplaced ? qPrintable(QStringLiteral(" (%1 rows outside their member's transaction)")
                                                    .arg(plan.misplaced))
                                   : "");
        std::fflush(stdout);
        database.detach();
        ::sync();
        db::Database copy;
        copy.attach(floorParams);
        {
            FairFloor floor(copy, year);
            bench::StatementProfile profile(copy);
            const double cpuBefore = bench::processCpuMs();
            floorMs = bench::timeMs([&] { floor.write(plan); });
            floorCpuMs = bench::processCpuMs() - cpuBefore;
            profile.print();
            floorCommits = floor.commits();
            floorRowsRead = floor.rowsRead();
        }
        const QByteArray floorFingerprint = rowsFingerprint(copy, year);
        sameRows = floorFingerprint == runFingerprint && closedReadings(copy) == runClosed;
        std::printf("  %d commits, %lld rows read; fingerprint of the rows %s: %s\n", floorCommits, floorRowsRead,
                    floorFingerprint.constData(), sameRows ? "the run's" : "NOT the run's rows");
    } catch (const std::exception& e) {
        std::printf("fair floor: failed: %s\n", e.what());
    }
    if (!sameRows)
        ++bench::g_failed;
    if (!database.isConnected())
        database.attach(federation->params());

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

    // For comparison, the rows of the year without the run's reads, updates and commits: inserted
    // into empty tables with the charge table's key and indexes, by one statement in one
    // transaction, and member by member with a transaction each.
    const int stored = count(database, QStringLiteral("T_MG_SOLL where JAHR = ?"), {year});
    for (const char* table : {"T_FLOOR", "T_FLOOR_MEMBER"}) {
        const QString name = QLatin1String(table);
        run(database, QStringLiteral("create table %1 (%2)").arg(name, QLatin1String(FloorColumns)));
        run(database, QStringLiteral("create index IX_%1_ID_MG on %1 (ID_MG, JAHR, ID_KA)").arg(name));
        run(database, QStringLiteral("create index IX_%1_ID_PZ on %1 (ID_PZ, ZNUMMER)").arg(name));
    }
    const double insertMs = bench::timeMs([&] {
        run(database, QStringLiteral("insert into T_FLOOR select %1 from T_MG_SOLL where JAHR = ?")
                          .arg(QLatin1String(ChargeColumns)),
            {year});
    });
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
                           .arg(QLatin1String(ChargeColumns)));
            insert->setTransaction(t);
            insert->execute({idMg, year});
            t.commit();
        }
    });
    std::printf("the year's %d rows inserted into an empty table: by one statement, and one transaction per member "
                "(%zu members%s)\n",
                stored, charged.size(),
                every > 1 ? qPrintable(QStringLiteral(", measured on every %1th, scaled").arg(every)) : "");

    bench::report("charge run of the year vs. its fair floor", runMs, floorMs, 1.5, 0);
    // The rows the run writes: the rows it updated and those it added.
    const int written = plan.updates + plan.inserts;
    const auto perRow = [written](double ms) { return written > 0 ? ms * 1000 / written : 0.0; };
    std::printf("%-50s %9.1f us  floor %9.1f us  (CPU %.1f and %.1f us; %d updated + %d inserted%s)\n",
                "time per row written", perRow(runMs), perRow(floorMs), perRow(runCpuMs), perRow(floorCpuMs),
                plan.updates, plan.inserts,
                rows != written ? qPrintable(QStringLiteral(", the run counted %1 writes").arg(rows)) : "");
    // CPU time is less at the mercy of other processes than the time the run takes.
    std::printf("%-50s %9.1f s   floor %9.1f s   ratio %6.2f\n", "CPU time of the run vs. of the fair floor",
                runCpuMs / 1000, floorCpuMs / 1000, floorCpuMs > 0 ? runCpuMs / floorCpuMs : 0);
    bench::report("charge run vs. its rows inserted by one statement", runMs, insertMs, 0, 0);
    bench::report("charge run vs. its rows inserted per member", runMs, perMemberMs, 0, 0);
    std::printf("load average %s\n", qPrintable(QString::fromLatin1(bench::loadAverage())));
    return bench::g_failed == 0 && failures == 0 && message.isEmpty() ? 0 : 1;
}
