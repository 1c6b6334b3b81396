/*
 * Decides plot rules from plain values without a database: the tenant key, the virtual class, the
 * tax conflict, area clearing, the reading position, the typed count and the equality of key
 * texts.
 */
#include "members_plots/PlotRules.h"

#include "members_plots/PlotMessages.h"

#include "foundation/core/Money.h"

#include <limits>

namespace qel {

bool IsFreeTenant(const Value& idMg)
{
    return TenantKey(idMg) == 0;
}

qint64 TenantKey(const Value& idMg)
{
    if (idMg.isEmpty())
        return 0;
    const qint64 key = idMg.toInt64();
    // A negative key counts as free, like NULL and 0: -4 gives 0.
    return key > 0 ? key : 0;
}

bool IsVirtualPlot(const Value& kl)
{
    return !kl.isEmpty() && kl.toString().trimmed().compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
}

QString PropertyTaxConflict(const Value& gsa, const Value& gsb)
{
    // Only amounts above 0 count, so a negative or empty amount never conflicts.
    const bool a = !gsa.isEmpty() && gsa.toMoney() > Money();
    const bool b = !gsb.isEmpty() && gsb.toMoney() > Money();
    return a && b ? PlotMessages::PropertyTaxBoth : QString();
}

bool VirtualSwitchClearsArea(const Value& oldKl, const Value& newKl, const Value& area)
{
    return !IsVirtualPlot(oldKl) && IsVirtualPlot(newKl) && !area.isEmpty() && area.toMoney() > Money();
}

std::optional<int> ReadingPosition(const QString& garten)
{
    qsizetype start = 0;
    // For "A12b3" the "A" is skipped, "12" is read and the scan stops at "b", giving 12.
    while (start < garten.size() && !garten.at(start).isDigit())
        ++start;
    if (start == garten.size())
        return std::nullopt;
    qint64 number = 0;
    for (qsizetype i = start; i < garten.size() && garten.at(i).isDigit(); ++i) {
        number = number * 10 + garten.at(i).digitValue();
        // Checked after each digit, so "2147483648" returns nothing instead of wrapping.
        if (number > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(number);
}

std::optional<int> ParseWholeNumber(const QString& text)
{
    bool ok = false;
    // "5x", an empty text or a number beyond the int range fails toInt and gives nothing.
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool SameKeyText(const Value& a, const Value& b)
{
    return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace qel
