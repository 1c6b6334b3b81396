#include "bookkeeping/Period.h"

#include "foundation/core/Error.h"

namespace qel {

Period ResolvePeriod(const PeriodChoice& c)
{
    switch (c.kind) {
    case PeriodChoice::Kind::BusinessYear:
        return {QDate(c.year, 1, 1), QDate(c.year, 12, 31)};
    case PeriodChoice::Kind::HalfYear:
        return c.half == 2 ? Period{QDate(c.year, 7, 1), QDate(c.year, 12, 31)}
                           : Period{QDate(c.year, 1, 1), QDate(c.year, 6, 30)};
    case PeriodChoice::Kind::Month: {
        const QDate first(c.year, c.month, 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodChoice::Kind::Range:
        break;
    }
    if (!c.from.isValid() || !c.to.isValid() || c.from.year() != c.year || c.to.year() != c.year)
        throw Error(QStringLiteral("Zeitraum muss im Geschäftsjahr liegen"));
    if (c.to < c.from)
        throw Error(QStringLiteral("Das Bis-Datum liegt vor dem Von-Datum."));
    return {c.from, c.to};
}

Period ProposedRange(int year, const QDate& today)
{
    const QDate to = year == today.year() ? today : QDate(year, 12, 31);
    return {QDate(to.year(), 1, 1), to};
}

int ProposedHalfYear(const QDate& today)
{
    return today.month() >= 7 ? 2 : 1;
}

QString PeriodText(const Period& period)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return period.from.toString(format) + QStringLiteral(" bis ") + period.to.toString(format);
}

} // namespace qel
