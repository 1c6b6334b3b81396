#include "reports/serial/SerialMail.h"

#include "foundation/tempdb/TempDatabase.h"
#include "reports/ListPrint.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

const QString kWithoutEmail = QStringLiteral("(trim(coalesce(EMAIL, '')) = '')");

} // namespace

int CollectRecipientsWithoutEmail(TADBs& temp)
{
    temp.CreateAbsSQLResult(QStringLiteral("TEMPD"), QStringLiteral("select * from TRECH where ") + kWithoutEmail);
    return int(temp.GetAbsSQLResult(QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from TEMPD")).toInt64());
}

void RemoveRecipientsWithoutEmail(TADBs& temp)
{
    temp.ExecuteAbsSQL(QStringLiteral("delete from TRECH where ") + kWithoutEmail);
}

void Print_Mailempfaenger(TQELR& reports, TADBs& temp)
{
    UseListOrders(temp);
    temp.CreateAbsSQLResult(QStringLiteral("TEMP"), QStringLiteral("select distinct NAME, VORNAME, VNR, EMAIL from TRECH "
                                                                   "order by VNR, NAME collate UNICODE, VORNAME collate UNICODE"));
    temp.ATAB().setTableName(QStringLiteral("TEMP"));
    reports.Print_Report_from_ATAB(QStringLiteral("MAIL_EMPFAENGER"));
}

} // namespace qel
