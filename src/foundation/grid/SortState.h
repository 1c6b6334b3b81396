#pragma once

#include "foundation/dataset/RecordSet.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qel {

// The sort state of a grid, one entry per field (`Felder`): its place in the sort order
// (0 = not sorted) and its direction "A", "D" or empty.
struct FieldSortEntry {
    QString name;
    int sort = 0;
    QString dir;
    int print = 0;
};

// The title-click sort: a click cycles the column through ascending, descending and
// unsorted; without Shift the column becomes the only sort field, with Shift it is added
// after the fields already chosen.
class SortState {
public:
    void init(const QStringList& fieldNames);
    void clear() { m_fields.clear(); }
    bool isEmpty() const { return m_fields.empty(); }

    // A title click on the field (case-insensitive); unknown names change nothing.
    void click(const QString& field, bool shift);

    // The sort fields in order, as the RecordSet takes them.
    std::vector<RecordSortKey> keys() const;
    // The sort fields joined by ";", and those sorted descending.
    QString indexFields() const;
    QString descFields() const;
    // "A", "D" or empty; and the place in the order (0 = not sorted).
    QString direction(const QString& field) const;
    int position(const QString& field) const;

    const std::vector<FieldSortEntry>& fields() const { return m_fields; }

private:
    FieldSortEntry* find(const QString& field);
    const FieldSortEntry* find(const QString& field) const;
    std::vector<FieldSortEntry> m_fields;
};

} // namespace qel
