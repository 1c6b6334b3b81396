#pragma once

#include "foundation/core/Value.h"

#include <QString>

namespace qel {

// A numeric display format as the layouts store it: "0", "0.00", ",0", ",0.00", "#,##0.000",
// optionally with literal text around the number ("0.00 €"). A comma before the decimal point
// asks for thousands separators; the zeros after the point are the decimals shown, "#" after
// them further decimals shown only when not zero. Only the first ";" section counts.
struct NumberFormat {
    bool thousands = false;
    int minDecimals = 0;
    int maxDecimals = 0;
    QString prefix;
    QString suffix;

    static NumberFormat parse(const QString& format);
    // The format text again, as the properties dialog builds it (",0.00", "0", ...).
    static QString build(bool thousands, int decimals);
};

// The text a grid shows for a value: numbers in the given format with German separators
// (1.234,56), money exactly (rounded half away from zero to the shown decimals), everything
// else as Value::toString (dates dd.MM.yyyy). An empty format shows numbers plainly.
QString formatValue(const Value& value, const QString& format);

// Decimals of a money value needed to show it exactly (2 to 4).
int exactMoneyDecimals(Money money);

} // namespace qel
