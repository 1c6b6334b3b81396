/*
 * Fills the temporary table TEMP for the two asset reports and shows them in the report preview.
 * FillDepreciationPlan turns the computed schedule of one asset into TEMP rows. FillAssetList
 * copies the register year's asset rows into TEMP and writes into each one the depreciation booked
 * in that year, as a stored procedure returns it. Each print function fills TEMP first, then loads
 * the report definition, sets its memo texts and shows the preview. A guard object closes TEMP on
 * every way out, including a failed load or a thrown error.
 */
#include "bookkeeping/AssetReports.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// The SQL texts in this file name TEMP literally, so this constant and those texts must change
// together.
const QString PlanTable = QStringLiteral("TEMP");

// Closes TEMP when the print is done, also after a failure.
struct ClosedTemp {
    TADBs& temp;
    ~ClosedTemp() { temp.ATAB().close(); }
};

} // namespace

void FillDepreciationPlan(TADBs& temp, const Asset& asset)
{
    temp.createTable(PlanTable, {ListField("DATUM", Value::Type::Date), ListField("BUCHWERT", Value::Type::Money),
                                 ListField("AFA", Value::Type::Money), ListField("RESTWERT", Value::Type::Money),
                                 ListField("SAFA", Value::Type::Money), ListField("TEXT", Value::Type::Text, 45)});
    // The unique index on DATUM allows one row per year-end date, so two schedule rows for the
    // same year would make the insert fail.
    temp.ExecuteAbsSQL(QStringLiteral("create unique index IT1 on TEMP (DATUM)"));
    std::vector<VarArray> rows;
    // The first row opens at the acquisition value rounded to cents, and each later row opens at
    // the previous row's closing value. Example: AWERT 1000.004 opens at 1000.00, and if the first
    // row closes at 800 the second opens at 800.
    Money before = asset.AWERT.roundedToCents();
    for (const T_AFA& row : Fill_AFA(BasisOf(asset))) {
        // SAFA stays NULL, and the text is cut to the 45 characters of the TEXT column.
        rows.push_back({QDate(row.Jahr, 12, 31), before, row.Afa, row.Endwert, Value(), row.Text.left(45)});
        before = row.Endwert;
    }
    temp.insertRows(PlanTable, rows);
}

AssetListSums FillAssetList(TADBs& temp, db::Database& fibu, int year, const AssetSettings& s)
{
    AssetListSums sums;
    // The register rows of the year are copied from the bookkeeping database with an extra AFA
    // column of numeric(18,4) set to 0, wide enough for the exact amount written below.
    temp.CreateIBSQLResult(fibu, PlanTable,
                           QStringLiteral("select A.*, cast(0 as numeric(18,4)) as AFA from T_ANLAGEN A where JAHR = ? "
                                          "order by A.ANLNR"),
                           {year});
    // Column order fixes the indices used below: row[0] is ID_ANL, row[1] is ANLNR and row[2] is
    // SALDO.
    const RecordData assets = temp.readQuery(QStringLiteral("select ID_ANL, ANLNR, SALDO from TEMP"));
    UnitOfWork::read(fibu, [&](db::Transaction& t) {
        // The statement is prepared once and opened again for each asset inside one read
        // transaction.
        db::Statement journal(t, QStringLiteral("select AFA from P_GET_ANLJOUR(?, ?, ?, ?, ?) where JAHR = ?"));
        for (const VarArray& row : assets.rows) {
            Money depreciation;
            db::ResultSet found = journal.open({row[1], s.depreciationIdeal, s.depreciationAssets, s.residualAssets,
                                                s.residualIdeal, year});
            // Only the first result row counts; with no row the asset keeps 0.
            if (found.next())
                depreciation = found.value(0).toMoney();
            // The result is closed before the next asset reopens the statement.
            found.close();
            temp.ExecuteAbsSQL(QStringLiteral("update TEMP set AFA = ? where ID_ANL = ?"), {depreciation, row[0]});
            sums.depreciation += depreciation;
            // Book values are summed for every asset, whether or not it has a depreciation
            // booking.
            sums.bookValue += row[2].toMoney();
        }
    });
    return sums;
}

bool PrintDepreciationPlan(TQELR& reports, const Asset& a)
{
    // The guard is declared before filling, so TEMP is closed even when filling throws.
    ClosedTemp closed{reports.tempTables()};
    FillDepreciationPlan(reports.tempTables(), a);
    if (!reports.Load_Report(QStringLiteral("ABSCHREIBUNGSPLAN")))
        return false;
    reports.SetMemoText(QStringLiteral("sAnlage"), a.TEXT);
    reports.SetMemoText(QStringLiteral("sINVNR"), a.INVENTARNR);
    reports.SetMemoText(QStringLiteral("sAKosten"), a.AWERT.toDisplayString());
    reports.SetMemoText(QStringLiteral("sERWert"), a.EWERT.toDisplayString());
    reports.SetMemoText(QStringLiteral("sASATZ"), a.PROZENT.toDisplayString());
    reports.SetMemoText(QStringLiteral("sRestwert"), a.SALDO.toDisplayString());
    reports.SetMemoText(QStringLiteral("sADatum"), a.ADATUM.toString(QStringLiteral("dd.MM.yyyy")));
    reports.SetMemoText(QStringLiteral("sAArt"), a.ABSCHREIBART);
    reports.SetMemoText(QStringLiteral("sNDauer"), QString::number(a.NUTZDAUER));
    reports.ShowReport();
    return true;
}

bool PrintAssetList(TQELR& reports, db::Database& fibu, int year, const AssetSettings& settings, const QDate& today)
{
    ClosedTemp closed{reports.tempTables()};
    const AssetListSums sums = FillAssetList(reports.tempTables(), fibu, year, settings);
    if (!reports.Load_Report(QStringLiteral("ANLAGEN_LISTE")))
        return false;
    // Example: printing year 2023 during 2024 gives "31.12.2023"; printing 2024 during 2024 gives
    // today's date.
    reports.SetMemoText(QStringLiteral("sgDatum"), year == today.year() ? today.toString(QStringLiteral("dd.MM.yyyy"))
                                                                         : QStringLiteral("31.12.%1").arg(year));
    reports.SetMemoText(QStringLiteral("sSummeRestwert"), sums.bookValue.toDisplayString());
    reports.SetMemoText(QStringLiteral("sSummeAfA"), sums.depreciation.toDisplayString());
    reports.ShowReport();
    return true;
}

} // namespace qel
