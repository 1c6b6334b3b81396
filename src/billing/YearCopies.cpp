/*
 * Copies a club's, a single plot's or the federation's data of one year into another, or runs one
 * step of the year copy over all clubs, mostly through stored procedures started by `call`. Every
 * copy writes in the caller's transaction, and most return at once when both years are equal.
 * CopyClubYear and CopyFederationYear run their preset clone first and then the remaining
 * procedures in a fixed order. The *HasData checks go through `any`, which reads in its own
 * read-only transaction, and tell whether the target year already holds rows that a copy would
 * replace.
 */
#include "billing/YearCopies.h"

#include "billing/ChargeCopies.h"
#include "foundation/core/Value.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace qel {

namespace {

// Builds "execute procedure NAME(?,?,...)" with one mark per parameter and runs it once. For
// example, three parameters give "P_CLONE_VE_LV(?,?,?)" and an empty list gives "NAME()".
void call(db::Transaction& transaction, const QString& procedure, const db::Params& params)
{
    QStringList marks;
    for (size_t i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    db::Statement(transaction, QStringLiteral("execute procedure %1(%2)").arg(procedure, marks.join(QLatin1Char(','))))
        .execute(params);
}

// True when the query yields at least one row. The read uses a new read-only transaction of
// `database`, not the caller's write transaction.
bool any(db::Database& database, const QString& sql, const db::Params& params)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    return rows.next();
}

// The key that RunYearStep passes to the federation's own clones.
constexpr int kFederation = 1;

} // namespace

void CloneClubPresets(db::Transaction& transaction, int idVe, int oldYear, int newYear)
{
    // The same year as source and target would clone rows onto themselves, so nothing happens.
    if (oldYear == newYear)
        return;
    QStringList levels;
    {
        // Each distinct level (BEZUG) of the club's rows that have no ID_FL. The block closes the
        // result before any procedure runs.
        db::Statement statement(transaction, QStringLiteral("select distinct BEZUG from T_VE_SOLL where JAHR = ? and ID_VE = ? "
                                                            "and coalesce(ID_FL, 0) = 0 and BEZUG is not null"));
        db::ResultSet result = statement.open({oldYear, idVe});
        while (result.next())
            levels << result.value(0).toString();
    }
    // Row by row in the procedure: a second row of a cost type goes onto the second row of the
    // new year instead of overwriting the copy of the first.
    for (const QString& level : std::as_const(levels))
        call(transaction, QStringLiteral("P_CLONE_VE_SOLL"), {idVe, level, oldYear, newYear});
}

void CopyMarkedClubRowsToYear(db::Transaction& transaction, int idVe, int year, QList<qint64> idSolls)
{
    // Sorting gives the id order that the n-th pairing relies on. Dropping duplicates keeps one id
    // from counting twice and landing on the next row of its key as well.
    std::sort(idSolls.begin(), idSolls.end());
    idSolls.erase(std::unique(idSolls.begin(), idSolls.end()), idSolls.end());
    // JAHR <> ? finds no row for an id of another club or of the target year itself, and the loop
    // skips that id.
    db::Statement key(transaction,
                      QStringLiteral("select BEZUG, ID_KA from T_VE_SOLL where ID_SOLL = ? and ID_VE = ? and JAHR <> ?"));
    // How many marked rows of each level and cost type came before: the n-th pairs with the
    // n-th row of that key in the year, as the year copy pairs them.
    QHash<QPair<QString, int>, int> seen;
    for (qint64 idSoll : std::as_const(idSolls)) {
        QPair<QString, int> levelAndType;
        {
            db::ResultSet row = key.open({idSoll, idVe, year});
            if (!row.next())
                continue;
            levelAndType = {row.value(0).toString(), row.value(1).toInt()};
        }
        // The slot is the running count per key. Ids 7 and 9 both of ("M", 1000) get slots 1 and
        // 2, and id 8 of ("M", 1100) gets slot 1.
        call(transaction, QStringLiteral("P_CLONE_VE_SOLL_ROW"), {idSoll, year, ++seen[levelAndType]});
    }
}

void CopyClubYear(db::Transaction& transaction, int idVe, int oldYear, int newYear)
{
    // When the two years are equal, only the preset clone returns early and the procedures below
    // still run. P_CLONE_ALL_GEMARKUNG takes no club, so it copies the district rates shared by
    // all clubs.
    CloneClubPresets(transaction, idVe, oldYear, newYear);
    call(transaction, QStringLiteral("P_CLONE_VE_ZEITUNG"), {idVe, oldYear, newYear});
    call(transaction, QStringLiteral("P_CLONE_VE_PARZ_LV"), {idVe, oldYear, newYear});
    call(transaction, QStringLiteral("P_CLONE_VE_LV"), {idVe, oldYear, newYear});
    call(transaction, QStringLiteral("P_CLONE_ALL_GEMARKUNG"), {oldYear, newYear});
    call(transaction, QStringLiteral("P_CLONE_VE_ABRVORG"), {idVe, oldYear, newYear});
}

bool ClubYearHasData(db::Database& database, int idVe, int year)
{
    // RDB$DATABASE has exactly one row, so the query returns one row when any of the five exists
    // tests holds and none otherwise. The parameters pair idVe and year per test, in test order.
    return any(database,
               QStringLiteral("select first 1 1 from RDB$DATABASE where "
                              "exists (select 1 from T_VE_SOLL where ID_VE = ? and JAHR = ?) "
                              "or exists (select 1 from T_LAUBENVER_POS where ID_VE = ? and JAHR = ?) "
                              "or exists (select 1 from T_LAUBENVER_PRSTAFFEL where ID_VE = ? and JAHR = ?) "
                              "or exists (select 1 from T_PARZ_LAUBENVERS L join T_PARZ P on P.ID_PZ = L.ID_PZ "
                              "           where P.ID_VE = ? and L.JAHR = ?) "
                              "or exists (select 1 from T_MITGL_ZEITUNG Z join T_MITGL M on M.ID_MG = Z.ID_MG "
                              "           where M.ID_VE = ? and Z.JAHR = ?)"),
               {idVe, year, idVe, year, idVe, year, idVe, year, idVe, year});
}

void ClonePlotInsurance(db::Transaction& transaction, int idPz, int oldYear, int newYear)
{
    call(transaction, QStringLiteral("P_CLONE_PARZ_LV"), {idPz, oldYear, newYear});
}

void CloneFederationPresets(db::Transaction& transaction, int idVb, int oldYear, int newYear)
{
    // Same year: the prices would be written onto themselves, and the settings clone is skipped
    // too.
    if (oldYear == newYear)
        return;
    // A snapshot of one price row, so that the select's result is closed at the end of the block
    // before WriteFederationPreset writes.
    struct Row {
        int idKa;
        Money quantity, price;
        QString status, print;
    };
    QList<Row> rows;
    {
        db::Statement statement(transaction, QStringLiteral("select ID_KA, BMENGE, EBETRAG, STATUS, DA from T_KA_VB "
                                                            "where JAHR = ? and ID_VB = ? order by ID_KA"));
        db::ResultSet result = statement.open({oldYear, idVb});
        while (result.next())
            rows.append({result.value(0).toInt(), result.value(1).toMoney(), result.value(2).toMoney(),
                         result.value(3).toString(), result.value(4).toString()});
    }
    // One date for every price written in this copy.
    const QDate today = QDate::currentDate();
    for (const Row& row : rows)
        WriteFederationPreset(transaction, idVb, newYear, row.idKa, today, row.quantity, row.price, row.status, row.print);
    // The billing settings are copied after the prices, in the same transaction.
    call(transaction, QStringLiteral("P_CLONE_VB_ABRVORG"), {idVb, oldYear, newYear});
}

void CloneFederationInsurance(db::Transaction& transaction, int idVb, int oldYear, int newYear)
{
    call(transaction, QStringLiteral("P_CLONE_VB_LV"), {idVb, oldYear, newYear});
}

void CopyFederationYear(db::Transaction& transaction, int idVb, int oldYear, int newYear)
{
    CloneFederationPresets(transaction, idVb, oldYear, newYear);
    CloneFederationInsurance(transaction, idVb, oldYear, newYear);
}

bool FederationYearHasData(db::Database& database, int idVb, int year)
{
    return any(database,
               QStringLiteral("select first 1 1 from RDB$DATABASE where "
                              "exists (select 1 from T_KA_VB where ID_VB = ? and JAHR = ?) "
                              "or exists (select 1 from T_LAUBENVER_POS_VB where ID_VB = ? and JAHR = ?)"),
               {idVb, year, idVb, year});
}

void RunYearStep(db::Transaction& transaction, YearStep step, int oldYear, int newYear)
{
    // The same year leaves every step without effect.
    if (oldYear == newYear)
        return;
    switch (step) {
    case YearStep::FederationInsurance:
        // First the all-clubs procedure, then the federation's own conditions under key 1.
        call(transaction, QStringLiteral("P_CLONE_ALL_VB_LV"), {oldYear, newYear});
        CloneFederationInsurance(transaction, kFederation, oldYear, newYear);
        break;
    case YearStep::FederationSettings:
        // The same pattern as the insurance step: the all-clubs settings procedure first, then the
        // federation's presets and settings under key 1.
        call(transaction, QStringLiteral("P_CLONE_ALL_VB_ABRVORG"), {oldYear, newYear});
        CloneFederationPresets(transaction, kFederation, oldYear, newYear);
        break;
    case YearStep::ClubCharges:
        // ClubCharges and MemberPresets share one procedure and differ only in the level passed,
        // "V" or "M". YearStepHasData checks the matching BEZUG.
        call(transaction, QStringLiteral("P_CLONE_ALL_VE_SOLL"), {QStringLiteral("V"), oldYear, newYear});
        break;
    case YearStep::ClubInsurance: call(transaction, QStringLiteral("P_CLONE_ALL_VE_LV"), {oldYear, newYear}); break;
    case YearStep::ClubSettings: call(transaction, QStringLiteral("P_CLONE_ALL_VE_ABRVORG"), {oldYear, newYear}); break;
    case YearStep::MemberPresets:
        call(transaction, QStringLiteral("P_CLONE_ALL_VE_SOLL"), {QStringLiteral("M"), oldYear, newYear});
        break;
    case YearStep::PlotInsurance: call(transaction, QStringLiteral("P_CLONE_ALL_PARZ_LV"), {oldYear, newYear}); break;
    case YearStep::MemberCharges: call(transaction, QStringLiteral("P_CLONE_ALL_MG_SOLL"), {oldYear, newYear}); break;
    case YearStep::Newspapers: call(transaction, QStringLiteral("P_CLONE_ALL_ZEITUNG"), {oldYear, newYear}); break;
    case YearStep::DistrictRates: call(transaction, QStringLiteral("P_CLONE_ALL_GEMARKUNG"), {oldYear, newYear}); break;
    }
}

bool YearStepHasData(db::Database& database, YearStep step, int year)
{
    QString sql;
    // Steps that check a single table set `sql` and fall through to the one-parameter query at the
    // end. The two-table steps return at once with the year given twice.
    switch (step) {
    case YearStep::FederationInsurance: sql = QStringLiteral("select first 1 1 from T_LAUBENVER_POS_VB where JAHR = ?"); break;
    case YearStep::FederationSettings:
        // True when either the federation's settings or its prices already exist for the year.
        sql = QStringLiteral("select first 1 1 from RDB$DATABASE where exists (select 1 from T_ABRVORG_VB where JAHR = ?) "
                             "or exists (select 1 from T_KA_VB where JAHR = ?)");
        return any(database, sql, {year, year});
    case YearStep::ClubCharges: sql = QStringLiteral("select first 1 1 from T_VE_SOLL where BEZUG = 'V' and JAHR = ?"); break;
    case YearStep::ClubInsurance:
        // Insurance conditions and price gradings both count as data of the club insurance step.
        sql = QStringLiteral("select first 1 1 from RDB$DATABASE where exists (select 1 from T_LAUBENVER_POS where JAHR = ?) "
                             "or exists (select 1 from T_LAUBENVER_PRSTAFFEL where JAHR = ?)");
        return any(database, sql, {year, year});
    case YearStep::ClubSettings: sql = QStringLiteral("select first 1 1 from T_ABRVORG_VE where JAHR = ?"); break;
    case YearStep::MemberPresets: sql = QStringLiteral("select first 1 1 from T_VE_SOLL where BEZUG = 'M' and JAHR = ?"); break;
    case YearStep::PlotInsurance: sql = QStringLiteral("select first 1 1 from T_PARZ_LAUBENVERS where JAHR = ?"); break;
    case YearStep::MemberCharges: sql = QStringLiteral("select first 1 1 from T_MG_SOLL where JAHR = ?"); break;
    case YearStep::Newspapers: sql = QStringLiteral("select first 1 1 from T_MITGL_ZEITUNG where JAHR = ?"); break;
    case YearStep::DistrictRates: sql = QStringLiteral("select first 1 1 from T_GEMARKUNG_SATZ where JAHR = ?"); break;
    }
    return any(database, sql, {year});
}

} // namespace qel
