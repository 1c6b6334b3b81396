/*
 * Builds the SQL text and bound values for the member list, the member picker and the
 * single-member export, and runs the small lookups and updates the member windows need: counts,
 * the next key, club checks, the SEPA date update and the bank and status lists. Most lookups go
 * through GetIBSQLResult or FillListFromSQL directly on the database. ClubExists runs in the
 * caller's transaction, while SetSepaDateForOthers and ReadBankRows open and commit their own. In
 * every built select, each "?" is pushed into params in the same order as it appears in the text.
 */
#include "members_plots/MemberQueries.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"
#include "payments/transfers/SepaCheck.h"

namespace qel {

ListQuery SingleMemberExportQuery(qint64 idMg)
{
    // M.* sits between the plot columns, so the exported columns run: garden, suffix, every member
    // field, then the remaining plot and parcel fields.
    return {QStringLiteral("select P.GARTEN, P.ATT, M.*, P.BEREICH, P.FLAECHE, P.LAGE, P.ID_FL, P.F1, P.F2, P.F3, P.F4, "
                           "F.FLURSTUECK, F.EPACHT from T_MITGL M left join T_PARZ P on P.ID_MG = M.ID_MG "
                           "left join T_FLURST F on F.ID_FL = P.ID_FL where M.ID_MG = ?"),
            {idMg}};
}

QString SingleMemberExportFile(qint64 idMg)
{
    return QStringLiteral("MITGLIED_%1.csv").arg(idMg);
}

ListQuery GetListSQL(int idVe, bool alle, bool archivMode)
{
    ListQuery q;
    q.sql = QStringLiteral("select T.*,V.VEREIN from V_TAB_MITGL T left join T_VEREINE V on V.ID_VE=T.ID_VE");
    QString where;
    // The trailing " and " is safe because the archive condition is always appended next; e.g.
    // idVe 3 with alle false gives "where T.ID_VE=? and  coalesce(T.ARCHIVSATZ,'N')<>'J'" with
    // params {3}.
    if (idVe > 0 && !alle) {
        where = QStringLiteral("T.ID_VE=?");
        q.params.push_back(idVe);
        where += QStringLiteral(" and ");
    }
    // A row without the flag is a current member: it must show in one of the two views.
    where += archivMode ? QStringLiteral(" coalesce(T.ARCHIVSATZ,'N')='J'")
                        : QStringLiteral(" coalesce(T.ARCHIVSATZ,'N')<>'J'");
    // where is never empty here, so " where " always has a condition after it.
    q.sql += QStringLiteral(" where ") + where;
    return q;
}

ListQuery PickerQuery(int idVe, bool archivMode)
{
    ListQuery q;
    q.sql = QStringLiteral("select ID_MG,MNR,NAME,VORNAME,PLZ,ORT,STRASSE,ANREDE,ID_VE from T_MITGL ");
    QStringList conditions;
    // Unlike GetListSQL, archive mode here shows current and archived members together rather than
    // only the archived ones.
    if (!archivMode)
        conditions << QStringLiteral(" (coalesce(ARCHIVSATZ,'N')<>'J') ");
    if (idVe > 0) {
        conditions << QStringLiteral(" ID_VE=?");
        q.params.push_back(idVe);
    }
    // Without conditions (archive mode, no club) no where clause is written, only the order by.
    if (!conditions.isEmpty())
        q.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    q.sql += QStringLiteral(" order by name,vorname,ort,strasse ");
    return q;
}

qint64 NextMemberId(db::Database& database)
{
    const Value id = GetIBSQLResult(database, QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG"));
    // An empty or non-positive result throws, so a caller never receives 0 as a new key.
    if (id.isEmpty() || id.toInt64() <= 0)
        throw Error(QStringLiteral("Es konnte kein neuer Schlüssel für das Mitglied ermittelt werden."));
    return id.toInt64();
}

bool ClubExists(db::Transaction& transaction, int idVe)
{
    db::Statement select(transaction, QStringLiteral("select count(*) from T_VEREINE where ID_VE = ?"));
    db::ResultSet rows = select.open({idVe});
    // False both when no row comes back and when the count is 0.
    return rows.next() && rows.value(0).toInt() > 0;
}

int PlotCount(db::Database& database, qint64 idMg)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_PARZ where ID_MG=?"), {idMg})
        .toInt();
}

QString PlotsLabel(db::Database& database, qint64 idMg)
{
    QList<ListEntry> plots;
    // A plot without suffix yields e.g. "12 " from the concatenation, which the trimmed() below
    // turns into "12".
    FillListFromSQL(database,
                    QStringLiteral("select trim(P.GARTEN)||' '||trim(coalesce(P.ATT,'')) as PARZ from T_PARZ P "
                                   "where P.ID_MG=? order by P.GARTEN, P.ATT"),
                    QStringLiteral("PARZ"), plots, {}, {idMg});
    QStringList texts;
    for (const ListEntry& e : plots)
        texts << e.text.trimmed();
    return texts.join(QStringLiteral(", "));
}

int StatusVHolders(db::Database& database, const Value& idVe, qint64 idMg)
{
    // "is not distinct from" also matches a null club key to members without a club, which "="
    // would not. ID_MG<>? leaves out the member being edited, so its own status V is not counted.
    // upper() makes a lower-case "v" count as well.
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_MITGL where ID_VE is not distinct from ? "
                                         "and upper(STATUS)='V' and ID_MG<>?"),
                          {idVe, idMg})
        .toInt();
}

int MemberNumberTaken(db::Database& database, int idVe, qint64 mnr, qint64 idMg)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_MITGL where ID_VE=? and MNR=? and ID_MG<>?"),
                          {idVe, mnr, idMg})
        .toInt();
}

int OpenInvoiceCount(db::Database& database, qint64 idMg)
{
    return GetIBSQLResult(database, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) as ANZ from T_VE_REKOPF where ID_MG=? and STATUS='O'"),
                          {idMg})
        .toInt();
}

int ClubOfMember(db::Database& database, qint64 idMg)
{
    return GetIBSQLResult(database, QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from T_MITGL where ID_MG=?"),
                          {idMg})
        .toInt();
}

qint64 SetSepaDateForOthers(db::Database& database, const QDate& date, qint64 idMg)
{
    // The date is checked before any transaction opens, so a refused date changes nothing.
    if (const QString problem = FutureMandateDateProblem(date, QDate::currentDate()); !problem.isEmpty())
        throw Error(problem);
    db::Transaction transaction(database);
    db::Statement update(transaction,
                         QStringLiteral("update T_MITGL set SEPA_DATUM=? where not (coalesce(ARCHIVSATZ,'N')='J') "
                                        "and ID_MG<>? and ID_VE=(select ID_VE from T_MITGL where ID_MG=?)"));
    // An invalid date is written as NULL and clears SEPA_DATUM. idMg is bound twice: once to
    // exclude the member itself and once to find its club in the subselect. If the member has a
    // null club, "=" matches no row and 0 is returned.
    update.execute({date.isValid() ? Value(date) : Value(), idMg, idMg});
    // Read before commit, while the statement still reports the count of its last execute.
    const qint64 changed = update.rowsAffected();
    transaction.commit();
    return changed;
}

void ConsolidateMembers(db::Database& database)
{
    ExecuteIBSQL(database, QStringLiteral("update T_MITGL set NAME=NAME"));
}

QString SqlBicEmpty()
{
    return QStringLiteral("select ID_MG,ID_VE,MNR,NAME,VORNAME,BIC,KTO,IBAN,STATUS from T_MITGL  where ((BIC is NULL) "
                          "or (trim(BIC)='')) and (coalesce(ARCHIVSATZ,'N')<>'J') ");
}

QString SqlBicLength()
{
    // Lists every current member with a non-empty BIC of a length other than 11; e.g. an
    // 8-character BIC is listed.
    return QStringLiteral("select ID_MG,ID_VE,MNR,NAME,VORNAME,BIC,KTO,IBAN,STATUS  from T_MITGL  where not(BIC is "
                          "NULL) and (BIC<>'') and (char_length(BIC)<>11) and (coalesce(ARCHIVSATZ,'N')<>'J')");
}

QList<BankRow> ReadBankRows(db::Database& database)
{
    QList<BankRow> banks;
    // A read-only transaction, committed once all rows are read; each of the three values is
    // trimmed.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(transaction, QStringLiteral("select distinct BLZ,KURZBEZ as BANK,BIC from T_BANKEN order by BLZ,BANK"));
    db::ResultSet rows = select.open();
    while (rows.next())
        banks << BankRow{rows.value(0).toString().trimmed(), rows.value(1).toString().trimmed(),
                         rows.value(2).toString().trimmed()};
    transaction.commit();
    return banks;
}

QStringList StatusEntries(db::Database& database)
{
    QList<ListEntry> rows;
    FillListFromSQL(database,
                    QStringLiteral("select STATUS||' '||coalesce(BESCHREIBUNG,'') as STATUS from T_STATUS order BY STATUS"),
                    QStringLiteral("STATUS"), rows);
    QStringList entries;
    for (const ListEntry& e : rows)
        entries << e.text.trimmed();
    return entries;
}

} // namespace qel
