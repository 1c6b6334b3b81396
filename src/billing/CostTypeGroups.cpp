/*
 * Turns a comma-separated list of cost-type ids into numbers and back. The parser refuses any item
 * that is not a whole number above 0. The text form is sorted, holds each id once and puts a comma
 * after each. The picker's choice goes through both.
 */
#include "billing/CostTypeGroups.h"

#include "foundation/core/Error.h"

#include <QRegularExpression>

#include <algorithm>

namespace qel {

QList<int> ParseCostTypeIdList(const QString& list)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    QList<int> ids;
    for (const QString& raw : list.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        // Anything but one to nine digits becomes 0 and is refused below, and so does "000". Nine
        // digits always fit in an int.
        const int id = digits.match(item).hasMatch() ? item.toInt() : 0;
        if (id <= 0)
            throw Error(QStringLiteral("Die Liste der Kostenart-Nummern enthält \"%1\"; das ist keine Nummer einer Kostenart.\n"
                                       "Bitte geben Sie die Nummern durch Kommas getrennt an, z.B. 1000,2000,")
                            .arg(item));
        ids << id;
    }
    return ids;
}

QString CostTypeIdListText(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QString text;
    for (int id : std::as_const(ids))
        text += QString::number(id) + QLatin1Char(',');
    return text;
}

QString ChosenCostTypeIdList(const QString& chosen)
{
    // The added comma lets a choice without a trailing comma parse like a stored list: "2000,1000"
    // gives "1000,2000,".
    return CostTypeIdListText(ParseCostTypeIdList(chosen + QLatin1Char(',')));
}

} // namespace qel
