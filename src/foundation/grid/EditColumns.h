#pragma once

#include "foundation/dataset/FieldDef.h"
#include "foundation/grid/GridLayout.h"

#include <QString>
#include <vector>

namespace qel {

// One column while the grid properties dialog is open (`T_EditColumn`).
struct T_EditColumn {
    QString FieldName;
    QString Titel;
    int width = 64;
    WinColor Color = WinColorWindow;
    bool IsNumeric = false;
    bool IsFloat = false;  // numeric with decimals (not an integer field)
    QString DisplayFormat;
    int alignment = 0;
    bool visible = true;

    // Filled from a grid column and its field: a numeric field without a format gets the
    // default format (",0.00" with decimals, "0" for integers); other fields have none.
    static T_EditColumn fromColumn(const GridColumnDef& column, const FieldDef& field);
    GridColumnDef toColumn() const;

    // What the number format group shows and sets.
    bool thousands() const { return DisplayFormat.contains(QLatin1Char(',')); }
    // The length of the text after the first "." (0 without a point).
    int decimals() const;
    int maxDecimals() const { return IsFloat ? 5 : 4; }
    // Rebuilds the format: ",0" or "0", then "." and that many "0" when decimals > 0.
    void setNumberFormat(bool thousands, int decimals);
    bool operator==(const T_EditColumn&) const = default;
};
using T_ColArray = std::vector<T_EditColumn>;

} // namespace qel
