/*
 * Keeps a plot's tenant (T_PARZ.ID_MG) and its lease history in T_PARZ_PACHT in step, all inside
 * the caller's transaction. LeaseBook prepares each SQL statement on first use and keeps it in its
 * own slot, so one book can serve many plots, as FreeAllPlots does. A change first reads the plot
 * row with a lock (lockedChange), then writes ID_MG, and record then ends the running lease,
 * begins the new one and sets LPACHTWECHSEL. The free functions wrap a one-off LeaseBook, and the
 * bulk functions add a club filter only when idVe is above 0.
 */
#include "members_plots/PlotTenancy.h"

#include "members_plots/PlotRules.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

#include <vector>

namespace qel {

namespace {

// A key of 0 or below becomes NULL, so a plot that falls free stores NULL in ID_MG rather than 0.
Value keyOrNull(qint64 key)
{
    return key > 0 ? Value(key) : Value();
}

// Pairs with clubCondition: a placeholder and its value are added together or not at all, so the
// counts always match. For idVe 3 the pair is " and ID_VE = ?" with {3}; for idVe 0 it is no
// condition and no parameter.
db::Params clubParam(int idVe)
{
    return idVe > 0 ? db::Params{idVe} : db::Params{};
}

// The column text is inserted verbatim, so callers pass a fixed column name such as "P.ID_VE".
QString clubCondition(int idVe, const char* column)
{
    return idVe > 0 ? QStringLiteral(" and %1 = ?").arg(QLatin1String(column)) : QString();
}

} // namespace

LeaseBook::LeaseBook(db::Transaction& transaction) : m_transaction(transaction) {}

LeaseBook::~LeaseBook() = default;

// The statement is built only while its slot is empty; later calls reuse it and ignore `sql`. Each
// slot must therefore always be used with the same SQL text.
db::Statement& LeaseBook::statement(std::unique_ptr<db::Statement>& slot, const char* sql)
{
    if (!slot)
        slot = std::make_unique<db::Statement>(m_transaction, QString::fromLatin1(sql));
    return *slot;
}

void LeaseBook::record(const TenantChange& change, const QDate& day)
{
    // Same tenant on both sides: no lease ends and none begins.
    if (change.oldMg == change.newMg)
        return;
    // Ends the open lease (ENDE null) on `day`. When the plot was free there is no open lease, and
    // no row is updated.
    statement(m_end, "update T_PARZ_PACHT set ENDE = ? where ID_PZ = ? and ENDE is null").execute({day, change.idPz});
    // Only a real member gets a new lease, so freeing a plot just ends the old one. The club is
    // stored as NULL when idVe is 0 or below.
    if (change.newMg > 0)
        statement(m_begin, "insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN) values (?, ?, ?, ?)")
            .execute({change.idPz, change.newMg, change.idVe > 0 ? Value(change.idVe) : Value(), day});
    // LPACHTWECHSEL moves to `day` also when the plot becomes free.
    statement(m_date, "update T_PARZ set LPACHTWECHSEL = ? where ID_PZ = ?").execute({day, change.idPz});
}

TenantChange LeaseBook::lockedChange(qint64 idPz, qint64 idMg)
{
    TenantChange change;
    change.idPz = idPz;
    // Any key of 0 or below becomes 0, the same "free" value that is compared with oldMg.
    change.newMg = idMg > 0 ? idMg : 0;
    // The read locks the row: a second seat changing the same plot waits or fails.
    db::ResultSet row = statement(m_read, "select ID_VE, ID_MG from T_PARZ where ID_PZ = ? with lock").open({idPz});
    // A missing plot throws, so the caller rolls back whatever the transaction has written.
    if (!row.next())
        throw Error(QStringLiteral("Die Parzelle mit der ID_PZ=%1 gibt es nicht (mehr).").arg(idPz));
    change.idVe = row.value(0).toInt();
    change.oldMg = TenantKey(row.value(1));
    return change;
}

bool LeaseBook::changeTenant(qint64 idPz, qint64 idMg, const QDate& day)
{
    // The locked read comes before any write, so oldMg is the tenant the row holds while ID_MG is
    // overwritten.
    const TenantChange change = lockedChange(idPz, idMg);
    // Returns false with nothing written. For example, member 5 given to a plot that member 5
    // already holds, or freeing a plot that is already free (0 against 0).
    if (change.oldMg == change.newMg)
        return false;
    // ID_MG and the lease rows are written in the same transaction, so they commit or roll back
    // together.
    statement(m_writeTenant, "update T_PARZ set ID_MG = ? where ID_PZ = ?").execute({keyOrNull(change.newMg), idPz});
    record(change, day);
    return true;
}

bool LeaseBook::assignFreePlot(qint64 idPz, qint64 idMg, const QDate& day)
{
    // A plot taken in the meantime (oldMg above 0) is left untouched. Otherwise changeTenant reads
    // and locks the row again with the already prepared m_read statement.
    if (lockedChange(idPz, idMg).oldMg > 0)
        return false;
    return changeTenant(idPz, idMg, day);
}

void LeaseBook::freePlot(qint64 idPz, const QDate& day)
{
    // The result is not used, so a plot that is already free still has its insurance rows switched
    // off.
    changeTenant(idPz, 0, day);
    // Switches off every insurance row of the plot, whatever its year.
    statement(m_insurance, "update T_PARZ_LAUBENVERS set AKTIVIERT = 'N' where ID_PZ = ?").execute({idPz});
}

void CheckEnteredChangeDay(db::Transaction& transaction, qint64 idPz, const QDate& day)
{
    // Of the open leases, only the latest begin date is compared.
    db::Statement read(transaction,
                       QStringLiteral("select max(BEGINN) from T_PARZ_PACHT where ID_PZ = ? and ENDE is null"));
    db::ResultSet row = read.open({idPz});
    // Without a result row there is nothing to check. The isValid test below likewise lets a plot
    // with no open lease through.
    if (!row.next())
        return;
    const QDate begun = row.value(0).toDate();
    // A day equal to the begin date passes; only an earlier day throws. With a begin of 01.04.,
    // the day 31.03. throws and 01.04. passes.
    if (begun.isValid() && day < begun)
        throw Error(QStringLiteral("Das Datum des Pächterwechsels (%1) liegt vor dem Beginn der laufenden Pacht (%2).\n"
                                   "Bitte prüfen Sie das Datum des letzten Pächterwechsels.")
                        .arg(day.toString(QStringLiteral("dd.MM.yyyy")), begun.toString(QStringLiteral("dd.MM.yyyy"))));
}

void RecordTenantChange(db::Transaction& transaction, const TenantChange& change, const QDate& day)
{
    // A temporary book, so its statements are prepared for this one call only.
    LeaseBook(transaction).record(change, day);
}

bool ChangePlotTenant(db::Transaction& transaction, qint64 idPz, qint64 idMg, const QDate& day)
{
    return LeaseBook(transaction).changeTenant(idPz, idMg, day);
}

bool AssignFreePlot(db::Transaction& transaction, qint64 idPz, qint64 idMg, const QDate& day)
{
    return LeaseBook(transaction).assignFreePlot(idPz, idMg, day);
}

void FreePlot(db::Transaction& transaction, qint64 idPz, const QDate& day)
{
    LeaseBook(transaction).freePlot(idPz, day);
}

int FreeAllPlots(db::Transaction& transaction, int idVe, const QDate& day)
{
    {
        // A plot handed over for a day still to come would have its lease end before it began:
        // no plot is freed, and the plots are named (as "frei" on one plot refuses).
        db::Statement select(transaction, QStringLiteral(
            "select P.GARTEN, P.ATT from T_PARZ P where P.ID_MG > 0") + clubCondition(idVe, "P.ID_VE")
            + QStringLiteral(" and exists (select 1 from T_PARZ_PACHT L where L.ID_PZ = P.ID_PZ and L.ENDE is null "
                             "and L.BEGINN > ?) order by P.ID_VE, P.GARTEN, P.ATT"));
        // The club value goes first because the club condition comes before "L.BEGINN > ?" in the
        // SQL.
        db::Params params = clubParam(idVe);
        params.push_back(day);
        db::ResultSet rows = select.open(params);
        QStringList later;
        while (rows.next())
            later << (rows.value(0).toString().trimmed() + QLatin1Char(' ') + rows.value(1).toString().trimmed()).trimmed();
        // Thrown before anything is written, so either every plot is checked clean or no plot is
        // freed.
        if (!later.isEmpty())
            throw Error(QStringLiteral("Die laufende Pacht der Parzelle(n) %1 beginnt erst nach dem %2; sie würde enden, "
                                       "bevor sie begonnen hat. Es wurde keine Parzelle auf frei gesetzt.\n"
                                       "Bitte prüfen Sie dort das Datum des letzten Pächterwechsels.")
                            .arg(later.join(QStringLiteral(", ")), day.toString(QStringLiteral("dd.MM.yyyy"))));
    }
    // The keys are gathered, and the reading statement is closed at the end of its block, before
    // any plot is written.
    std::vector<qint64> plots;
    {
        db::Statement select(transaction, QStringLiteral("select ID_PZ from T_PARZ where ID_MG > 0") + clubCondition(idVe, "ID_VE"));
        db::ResultSet rows = select.open(clubParam(idVe));
        while (rows.next())
            plots.push_back(rows.value(0).toInt64());
    }
    // One book serves all plots, so each statement is prepared once for the whole run.
    LeaseBook book(transaction);
    for (qint64 idPz : plots)
        book.freePlot(idPz, day);
    // A tenant key that is no member key (0 or below) means free already; it becomes NULL like
    // the others.
    db::Statement rest(transaction, QStringLiteral("update T_PARZ set ID_MG = null where ID_MG <= 0")
                                        + clubCondition(idVe, "ID_VE"));
    rest.execute(clubParam(idVe));
    // Counts only the plots that had a positive tenant; rows reset to NULL by the update above are
    // not counted.
    return int(plots.size());
}

int UpdateLastTenantChange(db::Transaction& transaction, int idVe)
{
    // Each plot's LPACHTWECHSEL is recomputed from the procedure's LPW. With idVe 0 there is no
    // WHERE, so every plot is updated.
    db::Statement update(
        transaction,
        QStringLiteral("update T_PARZ P set LPACHTWECHSEL = (select LPW from P_GET_L_PAECHTERWECHSEL(P.ID_PZ))")
            + (idVe > 0 ? QStringLiteral(" where P.ID_VE = ?") : QString()));
    update.execute(clubParam(idVe));
    // The count includes plots whose value did not change, since each matching row is written.
    return int(update.rowsAffected());
}

} // namespace qel
