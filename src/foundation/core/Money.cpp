/*
 * Implements the fixed-point Money type: reading amounts from text and doubles, rounding, text
 * output, multiplication and division. Every rounding goes through quotientRounded on 128-bit
 * integers, half away from zero on the magnitude. Results pass through Money::checked or the range
 * test in divideRounded, so they either fit the amount range or raise the range error.
 */
#include "foundation/core/Money.h"

#include "foundation/core/Error.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qel {

void throwMoneyOutOfRange()
{
    throw Error(QStringLiteral("Betrag außerhalb des zulässigen Bereichs"));
}

namespace {

// n / d rounded half away from zero, without narrowing.
__int128 quotientRounded(__int128 n, __int128 d)
{
    // The magnitudes are rounded and the sign is applied afterwards: 7/2 is 3 remainder 1, and
    // since 1·2 ≥ 2 the result is 4; -7/2 gives -4.
    const bool negative = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    __int128 q = an / ad;
    if ((an % ad) * 2 >= ad)
        ++q;
    return negative ? -q : q;
}

} // namespace

qint64 divideRounded(__int128 n, __int128 d)
{
    const __int128 q = quotientRounded(n, d);
    // The bound is symmetric, so the most negative 64-bit value is refused too.
    if (q > std::numeric_limits<qint64>::max() || q < -std::numeric_limits<qint64>::max())
        throwMoneyOutOfRange();
    return qint64(q);
}

namespace {

// Callers pass 0 to 4, giving steps from 1 to 10000.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    QString s = text.trimmed().toString();
    // Blanks inside the text are dropped as well, so "1 234,5" reads as 1234.5.
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return std::nullopt;

    bool negative = false;
    // Only one sign is taken off; a second one fails the digit check below.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s.remove(0, 1);
    }

    // With both separators present the later one is the decimal point; a lone one is too.
    const qsizetype lastComma = s.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = s.lastIndexOf(QLatin1Char('.'));
    // Example: "1.234,56" has its comma after the point, so the comma is the decimal separator,
    // "1.234" loses its point as a thousands separator, and "56" is the fraction. The positions of
    // the thousands separators are not checked.
    const qsizetype decimalAt = std::max(lastComma, lastPoint);
    QString whole = decimalAt >= 0 ? s.left(decimalAt) : s;
    const QString fraction = decimalAt >= 0 ? s.mid(decimalAt + 1) : QString();
    if (decimalAt >= 0) {
        const QChar thousands = decimalAt == lastComma ? QLatin1Char('.') : QLatin1Char(',');
        // A second decimal separator, as in "1,2,3", is refused.
        if (whole.contains(decimalAt == lastComma ? QLatin1Char(',') : QLatin1Char('.')))
            return std::nullopt; // the decimal separator twice
        whole.remove(thousands);
    }
    // "," alone is refused, while ",5" reads as 0.5 and "5," as 5.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (QChar c : whole + fraction)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    // Leading zeros are dropped so that the length limit counts only significant digits; a single
    // "0" is kept.
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    // Fifteen digits still fit toLongLong, and the MaxUnits test below refuses any amount with
    // fifteen whole digits.
    if (whole.size() > 15)
        return std::nullopt;  // no amount (callers probe texts with it)

    const qint64 wholeValue = whole.isEmpty() ? 0 : whole.toLongLong();
    qint64 fractionUnits = 0;
    if (!fraction.isEmpty()) {
        // Round the decimal digits beyond the fourth, half away from zero.
        const QString firstFour = fraction.left(4).leftJustified(4, QLatin1Char('0'));
        fractionUnits = firstFour.toLongLong();
        if (fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5'))
            ++fractionUnits;
    }
    const __int128 units = __int128(wholeValue) * UnitsPerOne + fractionUnits;
    // Rounding up can step past the range, as 99999999999999.99995 does.
    if (units > MaxUnits)
        return std::nullopt;
    return Money(qint64(negative ? -units : units));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        throwMoneyOutOfRange();
    // The fixed text with ten places is used only when the shortest form is written with an
    // exponent, such as "1e-05" or "1.5e+14", which parse cannot read.
    const QString text = QString::number(value, 'f', 10);
    // 'f' with ten places keeps the shortest decimal of every amount a user can type.
    const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
    auto parsed = parse(shortest.contains(QLatin1Char('e'), Qt::CaseInsensitive) ? text : shortest);
    if (!parsed)
        throwMoneyOutOfRange();
    return *parsed;
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Example: 12.3456 rounded to 2 decimals has step 100; 123456/100 rounds to 1235, which gives
    // 123500, or 12.35.
    const qint64 step = pow10(4 - decimals);
    return checked(quotientRounded(m_units, step) * step);
}

QString Money::toString(int decimals, QChar decimalPoint) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounded without the range check: the largest amount still has a text.
    const qint64 step = pow10(4 - decimals);
    // Rounding the largest amount to 0 decimals gives 10^15 whole units, one more than the range
    // holds, and it is printed as "100000000000000".
    const __int128 units = quotientRounded(m_units, step) * step;
    const __int128 abs = units < 0 ? -units : units;
    QString result = QString::number(qint64(abs / UnitsPerOne));
    if (decimals > 0) {
        // Example: 12.05 with 2 decimals has 500 remaining units; 500/100 is 5, padded to "05".
        const qint64 fraction = qint64(abs % UnitsPerOne) / pow10(4 - decimals);
        result += decimalPoint + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    }
    return units < 0 ? QLatin1Char('-') + result : result;
}

QString Money::toDisplayString(int decimals) const
{
    QString plain = toString(decimals, QLatin1Char(','));
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    qsizetype end = plain.indexOf(QLatin1Char(','));
    if (end < 0)
        end = plain.size();
    // Points are inserted from the decimal comma leftwards in steps of three, after the sign is
    // removed so it is not counted: "1234567,89" becomes "1.234.567,89".
    for (qsizetype i = end - 3; i > 0; i -= 3)
        plain.insert(i, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + plain : plain;
}

QString Money::toShortString(QChar decimalPoint) const
{
    QString s = toString(4, decimalPoint);
    // toString(4) always writes four decimals, so stripping zeros stops at the decimal point:
    // "10.0000" becomes "10." and then "10".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(decimalPoint))
        s.chop(1);
    return s;
}

Money Money::times(Money factor) const
{
    // The product of two four-decimal amounts has eight decimals, and dividing by UnitsPerOne
    // rounds it back to four.
    return checked(quotientRounded(__int128(m_units) * factor.m_units, UnitsPerOne));
}

Money Money::timesRounded(Money factor, int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 step = pow10(4 - decimals);
    // The product has eight decimals; one division takes it to the wanted ones.
    return checked(quotientRounded(__int128(m_units) * factor.m_units, __int128(UnitsPerOne) * step) * step);
}

Money Money::dividedBy(qint64 divisor) const
{
    // The zero test has to come first, because quotientRounded would otherwise divide by zero.
    if (divisor == 0)
        throw Error(QStringLiteral("Division durch Null bei einem Geldbetrag."));
    // Example: 10 divided by 3 is 100000/3, which rounds to 33333, or 3.3333.
    return checked(quotientRounded(m_units, divisor));
}

} // namespace qel
