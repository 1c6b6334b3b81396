#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/PackedValues.h"

#include <QString>
#include <vector>

namespace qel {

// One column of a RecordSet.
struct FieldDef {
    QString name{};                          // as the query names it (upper case unless quoted)
    Value::Type type = Value::Type::Text;  // every value of the field has this type or is Empty
    int size = 0;       // characters of a text field (0: unlimited, a text blob); bytes of a fixed binary
    int precision = 0;  // total digits of a numeric field, 0 when not known
    int scale = 0;      // decimals of a numeric field (NUMERIC(18,2) → 2)
    bool readOnly = false;  // setValue refuses it and the resolver never writes it
    bool required = false;  // post refuses the row while the field is Empty
    QString displayLabel{};   // column title; empty: the name
    bool visible = true;
    QString displayFormat{};  // for the grid (",0.00", ",0", ...); the RecordSet itself ignores it
    QString originTable{};    // base table and column the value came from; empty for expressions
    QString originColumn{};
    bool isKey = false;     // part of the base table's primary key (informational)

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    // Text without size and binary without size are blobs: never compared in a where clause.
    bool isBlob() const
    {
        return size == 0 && (type == Value::Type::Text || type == Value::Type::Bytes);
    }
};

using FieldDefs = std::vector<FieldDef>;

// The whole content of a RecordSet, as a loader or a file delivers it.
struct RecordData {
    FieldDefs fields{};
    std::vector<VarArray> rows{};  // each with fields.size() values, in field order
    // Where packed rows keep their blocks, if they came from an arena (kept while they live).
    std::shared_ptr<PackedArena> arena{};
    // Rows a list reader delivers already in the compact form the RecordSet keeps them in;
    // they follow `rows`.
    std::vector<PackedValues> packedRows{};
    // Set when packed rows hold values left unread (their blobs): the field whose value names
    // a row when the provider reads them later (RecordProvider::fetchUnread).
    QString unreadKey{};
};

// Converts a value to a field type: Empty stays Empty, an empty text becomes Empty for every
// non-text type, and otherwise the Value conversions apply (texts are read the German way).
Value coerceValue(const Value& value, Value::Type type);

} // namespace qel
