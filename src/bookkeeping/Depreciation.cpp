#include "bookkeeping/Depreciation.h"

namespace qel {

namespace {

// A hard stop for schedules that would never reach their end (a rate of almost nothing).
constexpr int MaxScheduleRows = 500;

Money centsOf(__int128 numerator, __int128 denominator)
{
    return Money::fromCents(divideRounded(numerator, denominator));
}

// value × percent / 100, rounded to cents once.
Money percentOf(Money value, Money percent)
{
    return centsOf(__int128(value.units()) * percent.units(), __int128(Money::UnitsPerOne) * 100 * 100);
}

} // namespace

std::vector<T_AFA> Fill_AFA(const DepreciationBasis& b)
{
    std::vector<T_AFA> rows;
    if (b.nutzdauer < 1 || !b.adatum.isValid())
        return rows;
    const int m = b.adatum.month();
    const int y = b.adatum.year();
    const Money memo = b.restwert.roundedToCents();
    const Money linear = centsOf(b.startwert.units(), __int128(b.nutzdauer) * 100);
    QString method = b.typ.trimmed().left(1).toUpper();
    // The useful life runs from the acquisition month: its last calendar year is y + N - 1 for
    // a January acquisition and y + N otherwise (as a linear schedule ends).
    const int lastYear = y + b.nutzdauer - (m == 1 ? 1 : 0);

    // The remainder down to the memo value where a row would end below it; never a write-up.
    const auto limit = [&memo](T_AFA& row) {
        row.Endwert = row.Anfangswert - row.Afa;
        if (row.Endwert < memo) {
            row.Afa = row.Anfangswert > memo ? row.Anfangswert - memo : Money();
            row.Endwert = row.Anfangswert - row.Afa;
        }
    };
    // A known method goes on until the memo value is reached; any other letter stops after
    // its first row without depreciation.
    const auto finished = [&memo, &rows](const T_AFA& row) { return row.Endwert <= memo || (rows.size() > 1 && row.Afa.isZero()); };

    T_AFA first;
    first.Jahr = y;
    first.Anfangswert = b.startwert.roundedToCents();
    first.Typ = method;
    first.Prozent = b.prozent;
    if (method == QLatin1String("Z"))
        first.Prozent = Money::fromUnits(divideRounded(__int128(b.prozent.units()) * (13 - m), 12));
    // (13 - m) / 12 of a year at the rate: for Z that is its own first-year rate of the value.
    first.Afa = centsOf(__int128(b.startwert.units()) * (13 - m) * b.prozent.units(),
                        __int128(Money::UnitsPerOne) * 1200 * 100);
    limit(first);
    rows.push_back(first);

    while (!finished(rows.back()) && int(rows.size()) < MaxScheduleRows) {
        T_AFA row;
        row.Jahr = rows.back().Jahr + 1;
        row.Anfangswert = rows.back().Endwert.roundedToCents();
        row.Typ = method;
        row.Prozent = b.prozent;
        if (method == QLatin1String("L") || method == QLatin1String("Z")) {
            row.Afa = linear;
        } else if (method == QLatin1String("D")) {
            row.Afa = percentOf(row.Anfangswert, b.prozent);
            if (b.laUebergang && row.Afa < linear) {
                row.Afa = linear;
                method = QStringLiteral("L");
                row.Typ = method;
                row.Text = QStringLiteral("Übergang zu Linear");
                row.Prozent = centsOf(100 * 100, b.nutzdauer);
            }
        }
        // An amount too small to round to a cent would never reach the memo value: this year
        // takes the rest.
        if (row.Afa.isZero() && (method == QLatin1String("L") || method == QLatin1String("D") || method == QLatin1String("Z")))
            row.Afa = row.Anfangswert;
        // Declining balance without the switch never reaches the memo value by itself: the last
        // year of the useful life takes the rest.
        if (method == QLatin1String("D") && row.Jahr >= lastYear)
            row.Afa = row.Anfangswert;
        limit(row);
        rows.push_back(row);
    }

    T_AFA closing;
    closing.Jahr = rows.back().Jahr + 1;
    closing.Anfangswert = rows.back().Endwert.roundedToCents();
    closing.Typ = method;
    closing.Prozent = b.prozent;
    closing.Endwert = memo;
    rows.push_back(closing);
    return rows;
}

Money GetZeitwert(const QDate& datum, const DepreciationBasis& b)
{
    const std::vector<T_AFA> rows = Fill_AFA(b);
    if (rows.empty() || !datum.isValid())
        return b.restwert.roundedToCents();
    const int ma = b.adatum.month();
    const int md = datum.month();
    if (datum.year() == b.adatum.year()) {
        if (md <= ma)
            return rows.front().Anfangswert;
        return rows.front().Anfangswert - centsOf(__int128(rows.front().Afa.units()) * (md - ma), __int128(13 - ma) * 100);
    }
    for (const T_AFA& row : rows) {
        if (row.Jahr == datum.year())
            return row.Anfangswert - centsOf(__int128(row.Afa.units()) * (md - 1), 12 * 100);
    }
    return b.restwert.roundedToCents();
}

} // namespace qel
