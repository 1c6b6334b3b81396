/*
 * Folds the lease rows of the TEMP table into one summary row and switches the invoice report's
 * parcel-list bands to match. mergeLeasePositions reads the rows matching the lease pattern, sums
 * them, rewrites the first row and deletes the rest. showLeaseBands then takes the returned
 * LeaseMerge, so it must run after the merge.
 */
#include "billing/LeasePositionMerge.h"

#include "foundation/tempdb/TempDatabase.h"
#include "reports/ReportFormat.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

const QString LeasePattern = QStringLiteral("Pachtzins für Flurstück%");

// amount / quantity, rounded half away from zero to four decimals.
Money unitPrice(Money amount, Money quantity)
{
    // Scaling the amount by UnitsPerOne before dividing keeps the quotient in Money units, and the
    // 128-bit product cannot overflow for any two qint64 unit values.
    const __int128 numerator = __int128(amount.units()) * Money::UnitsPerOne;
    const __int128 denominator = quantity.units();
    __int128 quotient = numerator / denominator;
    const __int128 rest = numerator % denominator;
    // Rounding goes away from zero once the remainder is at least half the divisor: 7 / 2 gives 3
    // rest 1, twice the rest is 2 >= 2, so 4; -7 / 2 gives -3 rest -1, the signs differ, so -4.
    const __int128 twiceRest = (rest < 0 ? -rest : rest) * 2;
    if (twiceRest >= (denominator < 0 ? -denominator : denominator))
        quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return Money::fromUnits(qint64(quotient));
}

} // namespace

LeaseMerge mergeLeasePositions(TADBs& temp)
{
    LeaseMerge merge;
    const RecordData rows = temp.readQuery(
        QStringLiteral("select POS, BMENGE, GBETRAG from TEMP where TEXT like ? order by POS"), {LeasePattern});
    if (rows.rows.size() < 2)
        return merge;
    for (const VarArray& row : rows.rows) {
        merge.quantity += row[1].toMoney();
        merge.amount += row[2].toMoney();
    }
    // A zero quantity would divide by zero in unitPrice, so an empty LeaseMerge is returned and
    // the bands stay hidden.
    if (merge.quantity.isZero())
        return LeaseMerge(); // no unit price to show: the rows stay as they are
    const Value first = rows.rows.front()[0];
    temp.ExecuteAbsSQL(QStringLiteral("update TEMP set TEXT = 'Pachtzins für Flurstücke gesamt', BMENGE = ?, GBETRAG = ?, "
                                      "EBETRAG = ? where POS = ?"),
                       {merge.quantity, merge.amount, unitPrice(merge.amount, merge.quantity), first});
    // The merged text still matches the lease pattern, so excluding POS = first is what keeps the
    // rewritten row.
    temp.ExecuteAbsSQL(QStringLiteral("delete from TEMP where TEXT like ? and POS <> ?"), {LeasePattern, first});
    merge.merged = true;
    return merge;
}

void showLeaseBands(TQELR& reports, const LeaseMerge& merge)
{
    reports::Report& report = reports.frxReport();
    for (const char* name : {"Child2", "Groupheader2", "Masterdata2", "Groupfooter2", "Footer1"})
        if (reports::BandDef* band = report.findBand(QString::fromLatin1(name)))
            band->visible = merge.merged;
    if (merge.merged) {
        reports.SetMemoText(QStringLiteral("sPSumme"), reports::formatReportValue(merge.amount, QStringLiteral(",0.00")));
        reports.SetMemoText(QStringLiteral("sFlSumme"), reports::formatReportValue(merge.quantity, QStringLiteral(",0.00")));
    }
}

} // namespace qel
