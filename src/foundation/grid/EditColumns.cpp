/*
 * Converts grid columns to and from the dialog's editable copy, and reads and rewrites that copy's
 * number format. Only numeric columns carry a format in either direction.
 */
#include "foundation/grid/EditColumns.h"

#include "foundation/grid/DisplayFormat.h"

#include <algorithm>

namespace qel {

T_EditColumn T_EditColumn::fromColumn(const GridColumnDef& column, const FieldDef& field)
{
    T_EditColumn e;
    e.FieldName = field.name;
    e.Titel = column.title;
    e.width = column.width;
    e.Color = column.color;
    e.alignment = column.alignment;
    e.visible = column.visible;
    e.IsNumeric = isNumericField(field);
    if (e.IsNumeric) {
        e.IsFloat = !isIntegerField(field);
        e.DisplayFormat = column.displayFormat;
        if (e.DisplayFormat.isEmpty())
            e.DisplayFormat = defaultDisplayFormat(field);
    }
    return e;
}

GridColumnDef T_EditColumn::toColumn() const
{
    GridColumnDef c;
    c.fieldName = FieldName;
    c.title = Titel;
    c.width = width;
    c.color = Color;
    c.alignment = alignment;
    c.visible = visible;
    c.displayFormat = IsNumeric ? DisplayFormat : QString();
    return c;
}

int T_EditColumn::decimals() const
{
    const qsizetype point = DisplayFormat.indexOf(QLatin1Char('.'));
    // Counts every character after the point, "#" included, so "0.00#" gives 3.
    return point < 0 ? 0 : int(DisplayFormat.size() - point - 1);
}

void T_EditColumn::setNumberFormat(bool thousands, int decimals)
{
    // Decimals are clamped to 0..maxDecimals, so 7 on an integer column gives "0.0000". Literal
    // text around the number is not kept.
    DisplayFormat = NumberFormat::build(thousands, std::clamp(decimals, 0, maxDecimals()));
}

} // namespace qel
