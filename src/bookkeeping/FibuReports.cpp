#include "bookkeeping/FibuReports.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/tempdb/TempDatabase.h"
#include "reports/TQELR.h"

namespace qel {

void SetFibuKopfDaten(TQELR& reports, const TMandant& client, int businessYear)
{
    reports.SetMemoText(QStringLiteral("sSTNR"), client.STNR);
    reports.SetMemoText(QStringLiteral("sFinanzamt"), client.Finanzamt);
    reports.SetMemoText(QStringLiteral("sMandantname"), client.Name);
    reports.SetMemoText(QStringLiteral("sMandantStrasse"), client.Strasse);
    reports.SetMemoText(QStringLiteral("sMandantPLZOrt"), client.PLZ + QLatin1Char(' ') + client.Ort);
    reports.SetMemoText(QStringLiteral("sgJahr"), QString::number(businessYear));
}

bool ShowFibuReport(TQELR& reports, const QString& name, const TMandant& client, int businessYear)
{
    struct CloseTemp {
        TADBs& temp;
        ~CloseTemp() { temp.ATAB().close(); }
    } closeTemp{reports.tempTables()};
    if (!reports.Load_Report(name))
        return false;
    SetFibuKopfDaten(reports, client, businessYear);
    reports.ShowReport();
    return true;
}

} // namespace qel
