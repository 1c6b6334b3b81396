/*
 * Turns the search fields of a RecordSet into the sorted text entries of a search box, and moves
 * the set back to the row an entry came from. buildSearchEntries and locateSearchEntry share
 * Separator: an entry's parts, split at it, line up with the known fields in the given order. Both
 * must therefore get the same field list, usually from splitFieldList.
 */
#include "foundation/grid/SearchList.h"

#include "foundation/dataset/RecordSet.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qel {

namespace {
const QString Separator = QStringLiteral("  |  ");
}

QStringList buildSearchEntries(const RecordSet& set, const QStringList& fields)
{
    std::vector<int> indexes;
    for (const QString& f : fields) {
        const int i = set.fieldIndex(f);
        if (i >= 0)
            indexes.push_back(i);
    }
    // Unknown fields are dropped first, so "Name;Foo" with no field Foo gives one-field entries; a
    // closed set gives none.
    if (indexes.empty() || !set.isOpen())
        return {};
    // Entries are ordered by the rows' collation keys of the search fields, field by field
    // (kept with the rows, so a refill after a sort or an edit builds few or none).
    const size_t width = indexes.size();
    const int rows = set.rowCount();
    // Keys are stored row by row, width keys per row: the key of row r and field f sits at r *
    // width + f, so row 2 of three fields starts at 6.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows) * width);
    std::vector<QString> texts;
    texts.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        if (width == 1) {
            texts.push_back(set.value(row, indexes.front()).toString());
        } else {
            QStringList parts;
            for (int i : indexes)
                parts << set.value(row, i).toString();
            texts.push_back(parts.join(Separator));
        }
        for (int i : indexes)
            keys.push_back(set.collationKey(row, i));
    }
    std::vector<int> order(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t f = 0; f < width; ++f) {
            const int c = keys[size_t(a) * width + f].compare(keys[size_t(b) * width + f]);
            if (c != 0)
                return c < 0;
        }
        // Equal keys fall back to the joined text, so rows that collate alike still come out in a
        // fixed order.
        return texts[size_t(a)] < texts[size_t(b)];
    });
    QStringList result;
    result.reserve(rows);
    // Only a text equal to the last one kept is dropped, so this relies on the sort having put
    // equal texts next to each other.
    for (int i : order)
        if (result.isEmpty() || result.constLast() != texts[size_t(i)])
            result.push_back(texts[size_t(i)]);
    return result;
}

bool locateSearchEntry(RecordSet& set, const QStringList& fields, const QString& entry)
{
    QStringList known;
    for (const QString& f : fields)
        if (set.fieldIndex(f) >= 0)
            known << f;
    if (known.isEmpty() || !set.isOpen())
        return false;
    const QStringList parts = entry.split(Separator);
    QStringList used;
    VarArray values;
    // An entry with fewer parts than fields uses only the first fields; parts beyond the known
    // fields are ignored.
    for (qsizetype i = 0; i < known.size() && i < parts.size(); ++i) {
        used << known[i];
        values.push_back(Value(parts[i]));
    }
    RecordLocateOptions options;
    // partialKey lets each value match the start of its field rather than the whole field.
    options.partialKey = true;
    return set.locate(used, values, options);
}

QStringList splitFieldList(const QString& list)
{
    QStringList fields;
    // Blank pieces are skipped and the rest trimmed: "Name; Ort ;;" gives Name and Ort.
    for (const QString& f : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    return fields;
}

} // namespace qel
