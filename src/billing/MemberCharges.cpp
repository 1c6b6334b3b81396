/*
 * Carries out the bulk actions of the member charges page on T_MG_SOLL: deleting open charges,
 * copying one year's charges (with the newspaper row) into another, releasing invoice numbers
 * after checking each invoice's state, and filling the payment preview. The first three work
 * inside the caller's transaction and prepare each statement once, then run it per key. The
 * preview reads through the main database into a temporary table and counts the rows there.
 */
#include "billing/MemberCharges.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"

namespace qel {

int DeleteOpenMemberCharges(db::Transaction& t, const QList<qint64>& idSolls)
{
    // The RENR test is part of the delete, so a charge that was billed in the meantime, or a key
    // with no row, adds 0. A key listed twice counts once, because the second run finds nothing to
    // delete.
    db::Statement remove(t, QStringLiteral("delete from T_MG_SOLL where ID_SOLL = ? and (RENR is null or RENR = '')"));
    int deleted = 0;
    for (qint64 key : idSolls) {
        remove.execute({key});
        deleted += int(remove.rowsAffected());
    }
    return deleted;
}

int CopyMemberChargesToYear(db::Transaction& t, qint64 idMg, int fromYear, int toYear)
{
    // Each copy gets a new ID_SOLL from the generator, the target year and today's date. RENR and
    // REPOS are not in the column list. ZNUMMER is kept except for cost types 6300 and 6400, where
    // it is null. The not-exists test compares ID_PZ through coalesce to 0, so two charges without
    // a plot count as the same plot.
    db::Statement copy(
        t, QStringLiteral(
               "insert into T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, "
               "EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN) "
               "select next value for G_ID_MG_SOLL, S.ID_MG, ?, S.BEZUG, S.ID_KA, S.TEXT, S.ZUSATZ, S.KONTO, S.ME, S.GRUPPE, "
               "S.NKST, S.BMENGE, S.EBETRAG, S.GBETRAG, current_date, S.STATUS, S.DA, S.ANHANG, S.TYP, S.BERECHNUNGSART, "
               "S.ID_PZ, S.GARTEN, S.ATT, iif(S.ID_KA in (6300, 6400), null, S.ZNUMMER), S.PARZELLEN "
               "from T_MG_SOLL S where S.ID_MG = ? and S.JAHR = ? and not exists (select 1 from T_MG_SOLL N "
               "where N.ID_MG = S.ID_MG and N.JAHR = ? and N.ID_KA = S.ID_KA "
               "and coalesce(N.ID_PZ, 0) = coalesce(S.ID_PZ, 0))"));
    // The parameters follow the placeholders in order: target year for JAHR, member, source year,
    // and target year again for the not-exists test. For example, copying 2023 into 2024 binds
    // 2024, idMg, 2023, 2024.
    copy.execute({toYear, idMg, fromYear, toYear});
    // The count is read before the newspaper insert runs, so the result counts charges only.
    const int copied = int(copy.rowsAffected());
    db::Statement papers(t, QStringLiteral("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1, M2, M3, M4, M5, M6, M7, M8, M9, "
                                           "M10, M11, M12) select ID_MG, ?, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, "
                                           "M12 from T_MITGL_ZEITUNG Z where Z.ID_MG = ? and Z.JAHR = ? and not exists "
                                           "(select 1 from T_MITGL_ZEITUNG N where N.ID_MG = Z.ID_MG and N.JAHR = ?)"));
    // The newspaper row is copied only when the member has no row at all for the target year; how
    // many rows it copies is not returned.
    papers.execute({toYear, idMg, fromYear, toYear});
    return copied;
}

ReleaseResult ReleaseChargeNumbers(db::Transaction& t, const QList<qint64>& idSolls)
{
    ReleaseResult result;
    // A member's charge is billed on an invoice of the member's club; numbers repeat from one
    // sender to the next, so the invoice is looked up by number and sender.
    db::Statement number(t, QStringLiteral("select S.RENR, M.ID_VE from T_MG_SOLL S left join T_MITGL M "
                                           "on M.ID_MG = S.ID_MG where S.ID_SOLL = ?"));
    db::Statement status(t, QStringLiteral("select STATUS from T_VE_REKOPF where RENR = ? and ID_ABS = ?"));
    db::Statement release(t, QStringLiteral("update T_MG_SOLL set RENR = null, REPOS = null where ID_SOLL = ?"));
    for (qint64 key : idSolls) {
        QString renr;
        Value sender;
        {
            // The braces end each result set before the next statement runs. A key without a
            // charge row is skipped and counts as neither released nor refused.
            db::ResultSet rows = number.open({key});
            if (!rows.next())
                continue;
            renr = rows.value(0).toString().trimmed();
            sender = rows.value(1);
        }
        // A charge without an invoice number has nothing to release and is left out of both
        // counts.
        if (renr.isEmpty())
            continue;
        QString state;
        {
            // sender is the club found through the left join; when no invoice matches number and
            // sender, state stays empty and the number is released.
            db::ResultSet rows = status.open({renr, sender});
            if (rows.next())
                state = rows.value(0).toString().trimmed();
        }
        // Only open and paid invoices keep their numbers; every other state, including an unknown
        // invoice, lets the number go.
        if (state == QLatin1String("O") || state == QLatin1String("B")) {
            result.refused << key;
            continue;
        }
        release.execute({key});
        ++result.released;
    }
    return result;
}

int FillPaymentPreview(db::Database& database, TADBs& temp, qint64 idMg, int year, const QString& table)
{
    // The product of two four-decimal columns has eight; rounded half away from zero to cents
    // in the database (the amounts are positive), it arrives as money.
    temp.CreateIBSQLResult(
        database, table,
        QStringLiteral("select S.ID_KA, S.TEXT, S.JAHR, S.DATUM, S.GRUPPE, S.KONTO, S.BMENGE, S.EBETRAG, "
                       "cast(round(S.BMENGE * S.EBETRAG, 2) as numeric(18, 2)) as BETRAG from T_MG_SOLL S "
                       "where S.JAHR = ? and S.ID_MG = ? and S.BMENGE * S.EBETRAG > 0 order by S.ID_KA, S.ID_SOLL"),
        {year, idMg});
    // The count is taken in the temporary table, so it is the number of rows the preview actually
    // holds.
    return int(temp.readQuery(QStringLiteral("select count(*) from ") + table).rows.front().front().toInt64());
}

} // namespace qel
