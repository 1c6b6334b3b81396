/*
 * Window-free helpers for progress rounding, delimiter-terminated value lists, batch field updates
 * on marked RecordSet rows, and free-field short names. Only the two list helpers share code:
 * delimiterChar, which throws for a delimiter that is not exactly one character.
 */
#include "shell/mainwindow/SharedOperations.h"

#include "foundation/core/Error.h"
#include "foundation/util/StringUtils.h"

#include <QRegularExpression>

namespace qel {

namespace {

QChar delimiterChar(const QString& delimiter)
{
    if (delimiter.size() != 1)
        throw Error(QStringLiteral("Das Trennzeichen einer Werteliste muss genau ein Zeichen sein."));
    return delimiter.at(0);
}

} // namespace

int ProgressPercent(qint64 position, qint64 total)
{
    if (position == 0 || total <= 0)
        return 0;
    // Rounds half to even in integers. For 1 of 8: 100/8 is 12 rest 4, twice the rest equals 8 and
    // 12 is even, so the result is 12. For 3 of 8: 37 rest 4, and 37 is odd, so the result is 38.
    const qint64 scaled = position * 100;
    qint64 quotient = scaled / total;
    const qint64 twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && (quotient % 2) != 0))
        ++quotient;
    return int(std::clamp<qint64>(quotient, 0, 100));
}

QString AddFeldwertDistinctText(const QString& list, const QString& value, const QString& delimiter)
{
    const QChar delim = delimiterChar(delimiter);
    QString text = list;
    if (!text.isEmpty() && !text.endsWith(delim))
        text += delim;
    return SortUniqueList(text + value, delim);
}

QString DelFeldwertDistinctText(const QString& list, const QString& value, const QString& delimiter)
{
    const QChar delim = delimiterChar(delimiter);
    QStringList items;
    SplitToList(list, delim, items);
    const qsizetype at = items.indexOf(value);
    if (at < 0)
        return list;
    items.removeAt(at);
    QString result;
    for (const QString& item : items)
        result += item + delim;
    return result;
}

void SetFieldOnRows(RecordSet& set, const std::vector<RecordSet::RowId>& rows, const QString& field,
                    const std::function<Value(const Value& current)>& change)
{
    const int index = set.fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Feld %1 nicht gefunden").arg(field));
    for (const RecordSet::RowId id : rows) {
        if (!set.gotoId(id))
            continue; // filtered out or deleted meanwhile
        set.edit();
        try {
            set.setValue(index, change(set.value(index)));
            set.post();
        } catch (...) {
            // Cancel discards the half-made edit before rethrowing, so the set is not left in edit
            // mode.
            set.cancel();
            throw;
        }
    }
}

QString FreeFieldShortName(const QString& objectName)
{
    return objectName.mid(1, 2);
}

} // namespace qel
