// Prints of a temporary table their caller filled: the table is the report's frxTab.

#include "reports/TQELR.h"

#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QScopeGuard>

namespace qel {

void TQELR::Print_Mailempfaenger_RE()
{
    // Every other print fills TEMP and expects frxTab there: point it back, also after a failure.
    const auto back = qScopeGuard([this] { m_temp.ATAB().setTableName(QStringLiteral("TEMP")); });
    m_temp.ATAB().setTableName(QStringLiteral("TEMPRE"));
    Print_Report_from_ATAB(QStringLiteral("MAIL_EMPFAENGER_RE"));
    closeATAB();
}

void TQELR::Print_RE_TZ_1()
{
    m_temp.ATAB().setTableName(QStringLiteral("TEMP"));
    Print_Report_from_ATAB(QStringLiteral("VE_RE_TEILZAHLUNG_1"));
    closeATAB();
}

} // namespace qel
