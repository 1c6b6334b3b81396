/*
 * Turns report values into text under an object's display format, using a decimal comma and dot
 * grouping. formatReportValue tries the cases in a fixed order: empty, date pattern, not a number,
 * Delphi-style "%w.pX" specifier, explicit decimals, and finally the shared grid formatter. The
 * helpers build on each other: numberFromText makes numeric texts count as numbers, and
 * exactNumber turns doubles into Money so rounding is exact. fixed renders the digits, and grouped
 * adds thousands dots.
 */
#include "reports/ReportFormat.h"

#include "foundation/grid/DisplayFormat.h"

#include <QRegularExpression>

namespace qel::reports {

namespace {

const QRegularExpression& delphiNumber()
{
    // Captures: 1 the width, 2 the decimals, 3 the kind letter in either case; "%2.2n" captures
    // "2", "2" and "n".
    static const QRegularExpression re(QStringLiteral("^%(-?\\d*)(?:\\.(\\d+))?([nfdmNFDM])$"));
    return re;
}

bool isDateFormat(const QString& format)
{
    const QString f = format.toLower();
    // The test ignores case, so "DD.MM.YYYY" counts as a date pattern too.
    return f.contains(QStringLiteral("dd")) || f.contains(QStringLiteral("yy")) || f.contains(QStringLiteral("hh"));
}

// Delphi's date letters to Qt's: m month (minute after h), n minute, yyyy year.
QString qtDatePattern(const QString& format)
{
    QString out;
    const QString f = format;
    bool afterHour = false;
    // The loop works on runs of one letter: "dd.mm.yy hh:nn" becomes "dd.MM.yy hh:mm", because m
    // before any h means month and n means minute.
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        if (c == u'm') {
            out += afterHour ? QString(n, u'm') : QString(n, u'M');
        } else if (c == u'n') {
            out += QString(n, u'm');
        } else if (c == u'h') {
            out += QString(n, u'h');
            afterHour = true;
        } else if (c == u'd' || c == u'y' || c == u's') {
            out += QString(n, c);
        } else {
            // Any other letter is quoted so Qt prints it literally instead of reading it as a
            // pattern letter.
            if (c.isLetter())
                out += u'\'' + f.mid(i, n) + u'\'';
            else
                out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

// A number as an exact amount where it can be one (four decimals are all a report shows).
Value exactNumber(const Value& value)
{
    if (value.type() == Value::Type::Double) {
        const double d = value.toDouble();
        // Only doubles inside ±9e13 become Money; larger magnitudes stay doubles.
        if (d > -9e13 && d < 9e13)
            return Money::fromDouble(d);
    }
    return value;
}

QString grouped(QString plain)
{
    // plain: "-1234,56" → "-1.234,56"
    const bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    const int comma = plain.indexOf(u',');
    QString whole = comma < 0 ? plain : plain.left(comma);
    const QString rest = comma < 0 ? QString() : plain.mid(comma);
    // Dots are inserted from the right after the sign is removed: "1234567" gets dots at 4 and
    // then 1, giving "1.234.567", and "-123" never becomes "-.123".
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

QString fixed(const Value& value, int decimals)
{
    const Value v = exactNumber(value);
    QString text;
    if (v.type() == Value::Type::Money) {
        // Money carries at most four decimals, so extra requested digits are padded with zeros:
        // 1,5 at 6 decimals gives "1,5000" plus "00".
        const int d = std::clamp(decimals, 0, 4);
        text = v.toMoney().toString(d, u',');
        if (decimals > 4)
            text += QString(decimals - 4, u'0');
    } else if (v.type() == Value::Type::Int) {
        text = QString::number(v.toInt64());
        if (decimals > 0)
            text += u',' + QString(decimals, u'0');
    } else {
        // This branch handles doubles outside the Money range: they print with 'f' and the point
        // becomes a comma.
        text = QString::number(v.toDouble(), 'f', decimals).replace(u'.', u',');
    }
    // A value such as -0,004 at two decimals renders as "-0,00"; the sign is dropped when every
    // digit is zero.
    if (text.startsWith(u'-')) { // no "-0,00"
        bool zero = true;
        for (QChar c : QStringView(text).mid(1))
            if (c.isDigit() && c != u'0')
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

bool isNumber(const Value& value)
{
    return value.type() == Value::Type::Int || value.type() == Value::Type::Money
        || value.type() == Value::Type::Double;
}

Value numberFromText(const Value& value)
{
    if (value.type() != Value::Type::Text)
        return value;
    // A text counts as a number only when Money::parse accepts it; otherwise it prints as written.
    if (auto m = Money::parse(value.toString()))
        return *m;
    return value;
}

} // namespace

bool isValidReportFormat(const QString& format)
{
    if (format.isEmpty() || delphiNumber().match(format).hasMatch() || isDateFormat(format))
        return true;
    // Any other pattern must contain 0 or # to count as a number pattern.
    return format.contains(u'0') || format.contains(u'#');
}

QString formatReportValue(const Value& raw, const QString& format, int decimals)
{
    // An empty value prints as its own text whatever the format, and so does any value under an
    // empty format.
    if (format.isEmpty() || raw.isEmpty())
        return raw.toString();
    if (isDateFormat(format)) {
        if (raw.type() == Value::Type::DateTime)
            return raw.toDateTime().toString(qtDatePattern(format));
        const QDate date = raw.toDate();
        // Values that cannot be read as dates print unchanged.
        if (!date.isValid())
            return raw.toString();
        return date.toString(qtDatePattern(format));
    }
    const Value value = numberFromText(raw);
    if (!isNumber(value))
        return value.toString();
    const auto match = delphiNumber().match(format);
    if (match.hasMatch()) {
        const QChar kind = match.captured(3).at(0).toLower();
        // The default is 0 decimals for d and 2 otherwise, and the decimals argument overrides it.
        // Kind d always prints whole numbers. Example: "%2.2m" on 1234.5 gives "1234,50", then
        // "1.234,50", then "1.234,50 €".
        int p = match.captured(2).isEmpty() ? (kind == u'd' ? 0 : 2) : match.captured(2).toInt();
        if (decimals >= 0)
            p = decimals;
        if (kind == u'd')
            return fixed(value, 0);
        QString text = fixed(value, p);
        if (kind == u'n' || kind == u'm')
            text = grouped(text);
        if (kind == u'm')
            text += QStringLiteral(" €");
        return text;
    }
    if (decimals >= 0) {
        // The decimals field wins over the decimals of the pattern.
        const NumberFormat f = NumberFormat::parse(format);
        // From the parsed pattern only the prefix, the suffix and the thousands flag are used; the
        // digits follow the decimals given.
        return f.prefix + (f.thousands ? grouped(fixed(value, decimals)) : fixed(value, decimals)) + f.suffix;
    }
    // Without an override the shared formatter reads the pattern, with doubles made exact first.
    return formatValue(exactNumber(value), format);
}

} // namespace qel::reports
