/*
 * Loads a bookkeeping report definition, fills its header memos from the client and the business
 * year, then runs the caller's memo callback. It then either shows the report directly or adds it
 * to a prepared report that is shown later. Both paths hold a guard that closes the TEMP table on
 * every exit, including a failed load and an exception. Because of that, the caller must fill TEMP
 * before each call.
 */
#include "bookkeeping/FibuReports.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// Closes TEMP when the print is done, also after a failure.
struct ClosedFibuTemp {
    TADBs& temp;
    // The destructor runs on a normal return and on a throw alike.
    ~ClosedFibuTemp() { temp.ATAB().close(); }
};

// The order is load, then header, then caller memos, so the memos can override header texts. When
// the load fails, nothing is set and the result is false.
bool loadWithHeader(TQELR& reports, const QString& name, const TMandant& client, int businessYear,
                    const std::function<void()>& memos)
{
    if (!reports.Load_Report(name))
        return false;
    SetFibuKopfDaten(reports, client, businessYear);
    if (memos)
        memos();
    return true;
}

} // namespace

void SetFibuKopfDaten(TQELR& reports, const TMandant& client, int businessYear)
{
    reports.SetMemoText(QStringLiteral("sSTNR"), client.STNR);
    reports.SetMemoText(QStringLiteral("sFinanzamt"), client.Finanzamt);
    reports.SetMemoText(QStringLiteral("sMandantname"), client.Name);
    reports.SetMemoText(QStringLiteral("sMandantStrasse"), client.Strasse);
    // Postcode and town share one memo, separated by a space.
    reports.SetMemoText(QStringLiteral("sMandantPLZOrt"), client.PLZ + QLatin1Char(' ') + client.Ort);
    reports.SetMemoText(QStringLiteral("sgJahr"), QString::number(businessYear));
}

bool ShowFibuReport(TQELR& reports, const QString& name, const TMandant& client, int businessYear,
                    const std::function<void()>& memos)
{
    // The guard is created before the load, so TEMP is closed even when the definition cannot be
    // loaded.
    ClosedFibuTemp closeTemp{reports.tempTables()};
    if (!loadWithHeader(reports, name, client, businessYear, memos))
        return false;
    reports.ShowReport();
    return true;
}

bool PrepareFibuReport(TQELR& reports, const QString& name, const TMandant& client, int businessYear, bool clear,
                       const std::function<void()>& memos)
{
    ClosedFibuTemp closeTemp{reports.tempTables()};
    if (!loadWithHeader(reports, name, client, businessYear, memos))
        return false;
    // `clear` true starts a new prepared report and false appends to it; the result is
    // PrepareReport's own.
    return reports.PrepareReport(clear);
}

} // namespace qel
