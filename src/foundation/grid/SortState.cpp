/*
 * Keeps, for each field, a place in the sort order and a direction, changes them on title clicks,
 * and reads them back as RecordSet sort keys or as ";"-joined field lists. init must run first,
 * since click and the getters only know the fields it was given. After each change, click
 * renumbers the places to 1..n, and keys() follows that numbering.
 */
#include "foundation/grid/SortState.h"

#include <algorithm>

namespace qel {

void SortState::init(const QStringList& fieldNames)
{
    // init drops any earlier state; every field starts unsorted with no direction.
    m_fields.clear();
    for (const QString& name : fieldNames)
        m_fields.push_back(FieldSortEntry{name, 0, {}, 0});
}

FieldSortEntry* SortState::find(const QString& field)
{
    // The first name equal to field, ignoring case, wins.
    for (FieldSortEntry& f : m_fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const FieldSortEntry* SortState::find(const QString& field) const
{
    return const_cast<SortState*>(this)->find(field);
}

void SortState::click(const QString& field, bool shift)
{
    FieldSortEntry* clicked = find(field);
    if (!clicked)
        return;
    // Without Shift every other field loses its direction and place. The clicked one keeps its old
    // place until the renumbering below turns it into 1.
    if (!shift) {
        for (FieldSortEntry& f : m_fields) {
            if (&f == clicked)
                continue;
            f.dir.clear();
            f.sort = 0;
        }
    }
    if (clicked->dir.isEmpty())
        clicked->dir = QStringLiteral("A");
    else if (clicked->dir == QLatin1String("A"))
        clicked->dir = QStringLiteral("D");
    else
        clicked->dir.clear();
    // A field that newly gets a direction is given 99, so it sorts after every field already
    // chosen; a field that lost its direction leaves the order.
    if (clicked->dir.isEmpty())
        clicked->sort = 0;
    else if (clicked->sort == 0)
        clicked->sort = 99;

    std::vector<FieldSortEntry*> sorted;
    for (FieldSortEntry& f : m_fields)
        if (f.sort > 0)
            sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FieldSortEntry* a, const FieldSortEntry* b) { return a->sort < b->sort; });
    // Renumbering closes gaps. With X at 1, Y at 2 and Z added at 99, Z becomes 3; turning Y off
    // then gives X 1 and Z 2.
    int n = 0;
    for (FieldSortEntry* f : sorted)
        f->sort = ++n;
}

std::vector<RecordSortKey> SortState::keys() const
{
    std::vector<const FieldSortEntry*> sorted;
    for (const FieldSortEntry& f : m_fields)
        if (f.sort > 0)
            sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FieldSortEntry* a, const FieldSortEntry* b) { return a->sort < b->sort; });
    std::vector<RecordSortKey> keys;
    for (const FieldSortEntry* f : sorted)
        keys.push_back(RecordSortKey{f->name, f->dir == QLatin1String("D")});
    return keys;
}

QString SortState::indexFields() const
{
    QStringList names;
    for (const RecordSortKey& k : keys())
        names << k.field;
    return names.join(QLatin1Char(';'));
}

QString SortState::descFields() const
{
    QStringList names;
    for (const RecordSortKey& k : keys())
        if (k.descending)
            names << k.field;
    return names.join(QLatin1Char(';'));
}

QString SortState::direction(const QString& field) const
{
    const FieldSortEntry* f = find(field);
    return f ? f->dir : QString();
}

int SortState::position(const QString& field) const
{
    const FieldSortEntry* f = find(field);
    return f ? f->sort : 0;
}

} // namespace qel
