/*
 * Turns a stored numeric format into a NumberFormat and renders Int, Money and Double values with
 * it in German notation. The number is first written plainly with a decimal comma and the format's
 * most decimals. Optional trailing zeros are then trimmed down to the least decimals, thousands
 * dots go in last, and the literal text is put around the result.
 */
#include "foundation/grid/DisplayFormat.h"

#include <QLocale>

#include <cmath>

namespace qel {

namespace {

bool isPatternChar(QChar ch)
{
    return ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char(',') || ch == QLatin1Char('.');
}

QString stripQuotes(QString text)
{
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    return text;
}

// Inserts "." every three digits of the integer part of a plain "1234,56" text.
QString groupThousands(const QString& plain)
{
    const bool negative = plain.startsWith(QLatin1Char('-'));
    QString body = negative ? plain.mid(1) : plain;
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    QString integer = comma < 0 ? body : body.left(comma);
    const QString rest = comma < 0 ? QString() : body.mid(comma);
    // Dots go in from the right every three digits of the integer part, so "-1234567,89" becomes
    // "-1.234.567,89". Inserting at i leaves the positions to its left unchanged.
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, QLatin1Char('.'));
    return (negative ? QStringLiteral("-") : QString()) + integer + rest;
}

// Drops optional trailing zeros beyond minDecimals.
QString trimOptional(QString text, int minDecimals)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text;
    // Zeros are chopped only past the required decimals, and a comma left bare goes too: "2,000"
    // with none required gives "2", and "1,5000" with two gives "1,50".
    qsizetype keep = comma + 1 + minDecimals;
    while (text.size() > keep && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

QString moneyText(Money m, int decimals)
{
    if (decimals <= 4)
        return m.rounded(decimals).toString(decimals, QLatin1Char(','));
    // For more than four decimals, the value is written with four and then padded with zeros.
    return m.toString(4, QLatin1Char(',')) + QString(decimals - 4, QLatin1Char('0'));
}

} // namespace

NumberFormat NumberFormat::parse(const QString& formatText)
{
    NumberFormat f;
    QString format = formatText.section(QLatin1Char(';'), 0, 0);
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "." before any other pattern character is literal text, so it stays in the prefix.
        if (isPatternChar(format[i]) && (format[i] != QLatin1Char('.') || first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Without any pattern character the whole text is the prefix, and the number shows with no
    // decimals.
    if (first < 0) {
        f.prefix = stripQuotes(format);
        return f;
    }
    f.prefix = stripQuotes(format.left(first));
    f.suffix = stripQuotes(format.mid(last + 1));
    const QString pattern = format.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? pattern : pattern.left(point);
    f.thousands = integer.contains(QLatin1Char(','));
    if (point >= 0) {
        const QString decimals = pattern.mid(point + 1);
        // "#,##0.00#" gives thousands separators, two least and three most decimals. "0.00 €"
        // gives suffix " €" and two decimals.
        f.minDecimals = int(decimals.count(QLatin1Char('0')));
        f.maxDecimals = f.minDecimals + int(decimals.count(QLatin1Char('#')));
    }
    return f;
}

QString NumberFormat::build(bool thousands, int decimals)
{
    QString text = thousands ? QStringLiteral(",0") : QStringLiteral("0");
    if (decimals > 0)
        text += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return text;
}

int exactMoneyDecimals(Money money)
{
    // The fraction in units, with the sign dropped: a multiple of 100 units needs two decimals, a
    // multiple of 10 needs three, anything else four. A fraction of 1250 units gives 3.
    const qint64 frac = std::llabs(money.units() % Money::UnitsPerOne);
    if (frac % 100 == 0)
        return 2;
    return frac % 10 == 0 ? 3 : 4;
}

QString formatValue(const Value& value, const QString& format)
{
    const Value::Type type = value.type();
    if (type != Value::Type::Int && type != Value::Type::Money && type != Value::Type::Double)
        return value.toString();
    if (format.isEmpty())
        return type == Value::Type::Money ? moneyText(value.toMoney(), exactMoneyDecimals(value.toMoney()))
                                          : value.toString();
    const NumberFormat f = NumberFormat::parse(format);
    QString plain;
    switch (type) {
    case Value::Type::Int:
        plain = QString::number(value.toInt64());
        // An integer has no fraction, so only the required zeros are appended; any "#" decimals
        // would all be zero.
        if (f.minDecimals > 0)
            plain += QLatin1Char(',') + QString(f.minDecimals, QLatin1Char('0'));
        break;
    case Value::Type::Money:
        plain = trimOptional(moneyText(value.toMoney(), f.maxDecimals), f.minDecimals);
        break;
    default: {
        const double d = value.toDouble();
        plain = QString::number(d, 'f', f.maxDecimals).replace(QLatin1Char('.'), QLatin1Char(','));
        // A negative value that rounds to zero ("-0", "-0,00") loses its sign.
        if (plain == QLatin1String("-0") || (plain.startsWith(QLatin1String("-0,")) && plain.mid(3).count(QLatin1Char('0')) == plain.size() - 3))
            plain.remove(0, 1);
        plain = trimOptional(plain, f.minDecimals);
        break;
    }
    }
    // Worked example: 1234.5 with ",0.00#" is written "1234,500", trimmed to "1234,50" and shown
    // as "1.234,50".
    if (f.thousands)
        plain = groupThousands(plain);
    return f.prefix + plain + f.suffix;
}

} // namespace qel
