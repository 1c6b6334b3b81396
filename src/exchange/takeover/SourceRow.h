#pragma once

#include "foundation/core/Error.h"
#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"

#include <QString>

namespace qel::exchange {

// A value of a source row that cannot be turned into what its argument needs; the row is
// listed as "Konvertierungsfehler" and not sent.
class ConversionError : public Error {
public:
    using Error::Error;
};

// One row of a source select, its values found by column name (any case) and converted the
// way the takeover passes them: texts as typed, numbers exactly from the stored double, dates,
// flags as J/N, rich text made plain. A column the select lacks reads as empty.
class SourceRow {
public:
    SourceRow(const RecordData& data, size_t row) : m_data(data), m_row(row) {}

    // Why the row could not be read from its table; empty when it could.
    QString readFailure() const;

    Value value(const QString& column) const;
    // The column's text as typed (numbers without decimals that are zero); NULL when empty.
    Value text(const QString& column) const;
    // The text with all blanks removed (bank codes).
    Value compact(const QString& column) const;
    // The text of a rich-text memo as plain text; other texts as they are.
    Value plainText(const QString& column) const;
    // The number as an exact decimal with four places (0 when empty), from the shortest
    // decimal of the stored double.
    Value number(const QString& column) const;
    // The number as a whole number (0 when empty).
    Value whole(const QString& column) const;
    // The text read as a whole number; 0 when it is none (empty, a word, a fraction, too large).
    Value wholeOrZero(const QString& column) const;
    // The date; NULL when empty or not a valid date.
    Value date(const QString& column) const;
    // A logical column as "J" or "N" (empty is "N").
    Value yesNo(const QString& column) const;
    bool flag(const QString& column) const;
    // The text for comparisons and memo lines ("" when empty).
    QString display(const QString& column) const;

private:
    const RecordData& m_data;
    size_t m_row;
};

// The text of a value as it was typed: numbers with a point and without trailing zeros,
// dates as dd.MM.yyyy, flags J/N.
QString typedText(const Value& value);

} // namespace qel::exchange
