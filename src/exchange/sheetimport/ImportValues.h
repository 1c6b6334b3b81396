#pragma once

#include "foundation/core/Value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qel::exchange {

// The rules by which a cell's text becomes the value of an import argument. Each returns the
// value to bind, or std::nullopt with the German reason in `why` when the text cannot be read.
// An empty Value binds NULL.

// A key or number passed as typed: a whole number, NULL when empty.
std::optional<Value> importKey(const QString& text, QString* why);
// How the numbers of a column are read: the decimals its field holds (-1: as many as written,
// a field of no fixed scale) and whether the points in the column group digits by thousands.
struct NumberColumn {
    int decimals = -1;
    bool grouped = false;
    // The value is a number a spreadsheet stored (its text has a decimal point, never groups).
    bool stored = false;
};
// Whether the points of a column's values are German digit grouping: its field holds fewer than
// three decimals, and every value with points and no comma has them only before groups of three
// digits ("1.235", "12.000.000"), at least one such value there. A comma is the decimal sign
// either way.
bool groupedNumberColumn(const QStringList& texts, int decimals);
// A number (trailing blanks cut); 0 when empty. Passed as the exact decimal text with a point,
// so no binary fraction stands between the file and the column. A comma is the decimal sign; a
// value with points and a comma is German notation ("1.234,56"); points alone group digits in a
// grouped column, else a single one is the decimal point ("12.5"), except before three digits
// in a field of fewer decimals, where it could be either. A value that reads either way, or
// whose digits the field cannot hold (more decimals than it has), is refused with `why`: nothing
// is rounded.
std::optional<Value> importNumber(const QString& text, QString* why, const NumberColumn& column = {});
// A date as users type it; NULL when empty.
std::optional<Value> importDate(const QString& text, QString* why);
// A birth date: as a date, but a two-digit year takes the century that puts the date on or
// before `today` ("02.02.41" is 1941).
std::optional<Value> importBirthDate(const QString& text, QString* why, const QDate& today = QDate::currentDate());
// The text as it stands ("|" is a line break); `trimEnd` cuts trailing blanks; `whenEmpty`
// stands for an empty cell.
Value importText(const QString& text, bool trimEnd = false, const QString& whenEmpty = QString());
// A postal code: trailing blanks cut, zeros put in front up to five characters; "00000" (and
// so an empty cell) is NULL.
Value importPostalCode(const QString& text);
// Since when a member has the plot: "-" is NULL, an empty cell today, else the date.
std::optional<Value> importSinceDate(const QString& text, QString* why, const QDate& today = QDate::currentDate());
// A list of groups, each followed by a comma: the closing comma is added when missing.
Value importGroupList(const QString& text);
// A meter number: a leading "z_" (the export's guard against number formatting) removed and
// trailing blanks cut.
QString importMeterNumber(const QString& text);
// A calibration or validity year: a whole number of at least 1, else NULL.
Value importYear(const QString& text);

// A cell's text as the memo and the messages show it: whole up to `limit` characters, a longer
// one by its first 100 characters and its length ("Meier… (131.073 Zeichen)"), so that a huge
// cell never fills the log. Characters are counted as a user counts them (code points).
inline constexpr qsizetype MemoValuePrefix = 100;
QString memoValue(const QString& text, qsizetype limit = MemoValuePrefix);

// The exact decimal text of a number cell ("12,5" → "12.5", "1.234,56" → "1234.56"), read as
// importNumber reads it; std::nullopt when it is none, with the reason in `why`.
std::optional<QString> decimalText(const QString& text, const NumberColumn& column = {}, QString* why = nullptr);

} // namespace qel::exchange
