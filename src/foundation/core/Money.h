#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace qel {

// Thrown by every Money operation whose result lies outside the range: "Betrag außerhalb des
// zulässigen Bereichs".
[[noreturn]] void throwMoneyOutOfRange();

// A fixed-point amount in units of 1/10000, as Firebird's NUMERIC(18,4) holds it.
// Amounts are never kept in double; rounding is half away from zero on the exact decimal.
// Every amount lies within ±99,999,999,999,999.9999 (fourteen digits before the point, as the
// database's amounts hold); an operation whose result would not throws qel::Error instead of
// wrapping around.
class Money {
public:
    static constexpr qint64 UnitsPerOne = 10000;
    static constexpr qint64 MaxUnits = 999'999'999'999'999'999LL;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return checked(units); }
    static constexpr Money fromCents(qint64 cents) { return checked(__int128(cents) * 100); }
    static constexpr Money fromInt(qint64 whole) { return checked(__int128(whole) * UnitsPerOne); }

    // Parses "12,34", "12.34", "-1.234,56", "1,234.56", " 7 ". More than four decimals are
    // rounded half away from zero. Returns std::nullopt for anything that is not a number
    // within the range (texts are probed with it).
    static std::optional<Money> parse(QStringView text);
    // The double's shortest decimal text, rounded to four decimals; throws outside the range
    // (and for infinity or NaN).
    static Money fromDouble(double value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / UnitsPerOne; }
    bool isZero() const { return m_units == 0; }

    // Rounded to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;
    Money roundedToCents() const { return rounded(2); }

    // Text with exactly `decimals` decimals (rounded), no thousands separators.
    QString toString(int decimals = 2, QChar decimalPoint = QLatin1Char('.')) const;
    // German display text: "1.234,56"
    QString toDisplayString(int decimals = 2) const;
    // Shortest text that keeps every digit: 12.5 → "12.5", 3 → "3".
    QString toShortString(QChar decimalPoint = QLatin1Char('.')) const;

    // quantity × price: both have four decimals; the product is rounded back to four.
    Money times(Money factor) const;
    // The exact product rounded once to `decimals` (0..4): a total in cents is
    // timesRounded(price, 2), never times(price).roundedToCents(), which rounds twice
    // (0.0099 × 0.5 = 0.00495 is 0.00, not 0.0050 and then 0.01).
    Money timesRounded(Money factor, int decimals) const;
    Money times(qint64 factor) const { return checked(__int128(m_units) * factor); }
    // Division rounded half away from zero to four decimals; throws qel::Error for 0.
    Money dividedBy(qint64 divisor) const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money o) const { return checked(__int128(m_units) + o.m_units); }
    constexpr Money operator-(Money o) const { return checked(__int128(m_units) - o.m_units); }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    // Within the range; `units` is exact (128 bits hold every product of two amounts).
    static constexpr Money checked(__int128 units)
    {
        if (units > MaxUnits || units < -MaxUnits)
            throwMoneyOutOfRange();
        return Money(qint64(units));
    }
    qint64 m_units = 0;
};

// Rounds n / d half away from zero (d > 0 or d < 0, not 0); throws the range error when the
// quotient does not fit 64 bits.
qint64 divideRounded(__int128 n, __int128 d);

} // namespace qel
