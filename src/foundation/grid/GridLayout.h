#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QString>
#include <vector>

namespace qel {

// Colours as the stored layouts and the GRID settings hold them: a Windows colour value
// ($00BBGGRR) as a decimal integer; negative values name system colours.
using WinColor = qint32;
// The "window background" system colour: a column without a colour of its own.
inline constexpr WinColor WinColorWindow = qint32(0x80000005u);

// One data column of a grid layout, in display order.
struct GridColumnDef {
    QString fieldName;
    WinColor color = WinColorWindow;
    int width = 64;  // pixels
    QString displayFormat;  // numeric fields only
    QString title;
    int alignment = 0;  // 0 left, 1 right, 2 centred
    bool visible = true;
    bool operator==(const GridColumnDef&) const = default;
};

// A grid's column layout as it is stored per user and module name.
struct GridLayout {
    int rowCount = 0;
    int fixedColumns = 0;
    std::vector<GridColumnDef> columns;
    bool operator==(const GridLayout&) const = default;
};

// The layout text: column count including the indicator column, row count, fixed columns,
// then seven items per column (field, colour, width, display format, title, alignment,
// visible flag "1"/"0"). Columns without a field name are not written.
QString encodeGridLayout(const GridLayout& layout);
// Reads a layout text. Throws qel::Error when an item is missing or a number is not one;
// the caller then falls back to the default columns.
GridLayout decodeGridLayout(const QString& text);

// Whether a field holds numbers (display formats apply to these only).
bool isNumericField(const FieldDef& field);
// Integer fields (no decimals): their default format has no decimals.
bool isIntegerField(const FieldDef& field);
// ",0.00" for money and floating-point fields, "0" for integers (years, numbers, keys: no
// thousands separator), empty for the rest.
QString defaultDisplayFormat(const FieldDef& field);
// A column for the field with default settings: its label, its default format, right-aligned
// numbers, width from the field size.
GridColumnDef defaultColumn(const FieldDef& field);
// Internal keys (integers named "ID_" + name: ID_MG, ID_VE, ...) mean nothing to a user; a
// default layout shows them after the other fields.
bool isInternalKeyField(const FieldDef& field);
// One default column per field, in field order with the internal keys last.
std::vector<GridColumnDef> defaultColumns(const FieldDefs& fields);
// The same as a list shows it by default: an internal key without a title of its own (a bare
// ID_VE) is hidden; the grid properties show it to whoever wants it.
std::vector<GridColumnDef> listColumns(const FieldDefs& fields);

// The columns a stored layout gives for these fields: a column whose field the data no longer
// have is skipped (the others keep order, width, title and format), a non-numeric field loses
// its display format, a hidden field stays hidden, and every field without a column gets a
// default one appended in field order, the internal keys last (hidden as in listColumns).
std::vector<GridColumnDef> resolveColumns(const GridLayout& layout, const FieldDefs& fields);

} // namespace qel
