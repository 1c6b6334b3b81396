#include "foundation/util/DateUtils.h"

namespace qel {

QDate MonthEnd(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QDate YearStart(const QDate& date)
{
    return QDate(date.year(), 1, 1);
}

QDate YearEnd(const QDate& date)
{
    return QDate(date.year(), 12, 31);
}

QString QuotedUSDate(const QDate& date)
{
    return u'"' + date.toString(QStringLiteral("MM/dd/yyyy")) + u'"';
}

} // namespace qel
