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
    if (indexes.empty() || !set.isOpen())
        return {};
    QStringList entries;
    entries.reserve(set.rowCount());
    for (int row = 0; row < set.rowCount(); ++row) {
        QStringList parts;
        for (int i : indexes)
            parts << set.value(row, i).toString();
        entries << parts.join(Separator);
    }
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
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
    for (qsizetype i = 0; i < known.size() && i < parts.size(); ++i) {
        used << known[i];
        values.push_back(Value(parts[i]));
    }
    RecordLocateOptions options;
    options.partialKey = true;
    return set.locate(used, values, options);
}

QStringList splitFieldList(const QString& list)
{
    QStringList fields;
    for (const QString& f : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    return fields;
}

} // namespace qel
