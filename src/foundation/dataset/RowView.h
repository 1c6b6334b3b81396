#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"

#include <QString>

namespace qel {

// The current row of a record set as business rules see it: values read and written by field
// name (use the table's field constants), nothing of the form around it. Writing puts the row
// into edit first, as typing into a bound editor does; the form's editors follow the record
// set's change signals.
class RowView {
public:
    explicit RowView(RecordSet& set) : m_set(set) {}

    Value value(const QString& field) const { return m_set.value(field); }
    QString text(const QString& field) const { return m_set.value(field).toString(); }
    bool isEmpty(const QString& field) const { return m_set.value(field).isEmpty(); }

    void set(const QString& field, const Value& value)
    {
        if (!m_set.isEditing())
            m_set.edit();
        m_set.setValue(field, value);
    }
    // Empties a field (a field already empty is not touched, so the row does not change).
    void clear(const QString& field)
    {
        if (!isEmpty(field))
            set(field, Value());
    }

    RecordSet& recordSet() const { return m_set; }

private:
    RecordSet& m_set;
};

} // namespace qel
