/*
 * Turns the text of one spreadsheet cell into the value an import argument receives, with one
 * function per rule. Functions that can reject a cell return std::nullopt and, when why is
 * non-null, store a German reason there; the reason quotes the cell through memoValue, which
 * shortens long texts. Functions that cannot fail return a Value directly. Decimal numbers are
 * checked and returned as normalised text with a point rather than as floating-point values, so no
 * digits are rounded away.
 */
#include "exchange/sheetimport/ImportValues.h"

#include "foundation/core/DateInput.h"

#include <QLocale>
#include <QRegularExpression>

namespace qel::exchange {

namespace {

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// A date as typed, also with a time behind it (spreadsheet date-time cells). A birth date's
// two-digit year lies in the past.
std::optional<QDate> readImportDate(const QString& text, QString* error, bool birth = false,
                                    const QDate& today = QDate::currentDate())
{
    const QString trimmed = text.trimmed();
    const auto parse = [&](const QString& typed) {
        return birth ? parsePastDateInput(typed, error, today) : parseDateInput(typed, error, today);
    };
    std::optional<QDate> date = parse(trimmed);
    // If the whole text does not parse, the part before the first blank is tried, so a date-time
    // cell is read by its date. The second attempt's error replaces the first.
    if (!date && trimmed.contains(QLatin1Char(' ')))
        date = parse(trimmed.section(QLatin1Char(' '), 0, 0));
    return date;
}

// Digits grouped by thousands with points: "1.235", "12.000.000" (no leading zero).
bool thousandsGrouped(const QString& digits)
{
    // At least one point group is needed: "1.235" and "12.000.000" match, but "1235", "1.23" and
    // "0.123" do not.
    static const QRegularExpression grouped(QStringLiteral("^[1-9]\\d{0,2}(?:\\.\\d{3})+$"));
    return grouped.match(digits).hasMatch();
}

void giveReason(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
}

// The code points of a text; a surrogate pair is one character.
qsizetype codePointCount(const QString& text)
{
    // Starts from the UTF-16 length and subtracts one for each high-low pair, skipping its low
    // half; a lone surrogate counts as one. For example, "a" followed by an emoji has size 3 and a
    // count of 2.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

} // namespace

QString memoValue(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const qsizetype length = codePointCount(text);
    if (length <= limit)
        return text;
    // The first characters, a pair never split.
    qsizetype end = 0;
    // Advances end one code point at a time, two units for a pair, until MemoValuePrefix
    // characters are taken or the text ends.
    for (qsizetype taken = 0; taken < MemoValuePrefix && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    const QString count = QStringLiteral(" (%1 Zeichen)").arg(QLocale(QLocale::German).toString(length));
    // When the prefix reached the end of the text, nothing was cut, so only the count is added and
    // no ellipsis. The count uses German grouping, as in " (12.345 Zeichen)".
    return end < text.size() ? text.left(end) + QStringLiteral("…") + count : text + count;
}

bool groupedNumberColumn(const QStringList& texts, int decimals)
{
    // The result is true only if at least one cell has a point and no comma, and every such cell
    // is grouped by thousands; cells with a comma or without a point are skipped. For example,
    // {"1.500", "20", "3,5"} gives true, while {"1.5"} and {"20"} give false.
    if (decimals < 0 || decimals >= 3)
        return false;
    bool seen = false;
    for (const QString& text : texts) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
            digits.remove(0, 1);
        if (!digits.contains(QLatin1Char('.')) || digits.contains(QLatin1Char(',')))
            continue;
        if (!thousandsGrouped(digits))
            return false;
        seen = true;
    }
    return seen;
}

std::optional<QString> decimalText(const QString& text, const NumberColumn& column, QString* why)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9.]*)(?:,(\\d*))?$"));
    const QString trimmed = text.trimmed();
    const QString shown = memoValue(trimmed);
    const QRegularExpressionMatch match = number.match(trimmed);
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    const qsizetype points = whole.count(QLatin1Char('.'));
    // Rejects text outside the pattern and text made of points alone, so "", "," and "..." are not
    // numbers.
    if (!match.hasMatch() || whole.size() + fraction.size() == points) {
        giveReason(why, QStringLiteral("„%1“ ist keine Zahl").arg(shown));
        return std::nullopt;
    }
    if (points > 0) {
        const bool comma = trimmed.contains(QLatin1Char(','));
        // Points count as thousands separators when the column is not stored and a comma, several
        // points or a grouped column calls for that reading; for example, "1.234,5" gives a whole
        // part of 1234 and a fraction of 5.
        if (!column.stored && (comma || points > 1 || column.grouped)) {
            // German notation: points only between groups of three digits.
            if (!thousandsGrouped(whole)) {
                giveReason(why, QStringLiteral("„%1“ ist keine Zahl").arg(shown));
                return std::nullopt;
            }
            whole.remove(QLatin1Char('.'));
        } else {
            const qsizetype at = whole.indexOf(QLatin1Char('.'));
            // A single point followed by exactly three digits is refused as ambiguous in an
            // unstored column with 0 to 2 decimals, so "1.234" asks for 1,234 or 1234. Otherwise
            // the point is the decimal point, and "1.5" splits into 1 and 5.
            const bool eitherWay = !column.stored && thousandsGrouped(whole) && column.decimals >= 0 && column.decimals < 3;
            if (eitherWay) {
                giveReason(why, QStringLiteral("„%1“ ist nicht eindeutig: der Punkt kann Dezimalpunkt oder Tausenderpunkt sein "
                                         "(bitte mit Dezimalkomma schreiben, z. B. %2 oder %3)")
                              .arg(shown, QString(whole).replace(QLatin1Char('.'), QLatin1Char(',')),
                                   QString(whole).remove(QLatin1Char('.'))));
                return std::nullopt;
            }
            fraction = whole.mid(at + 1);
            whole = whole.left(at);
        }
    }
    if (column.decimals >= 0) {
        // Trailing zeros do not count, so with 2 decimals "2,500" passes as 2.5, while "2,505" is
        // refused rather than rounded.
        qsizetype significant = fraction.size();
        while (significant > 0 && fraction.at(significant - 1) == QLatin1Char('0'))
            --significant;
        if (significant > column.decimals) {
            giveReason(why, QStringLiteral("„%1“ hat mehr Nachkommastellen, als das Feld aufnimmt (höchstens %2); "
                                     "gerundet wird nicht")
                          .arg(shown)
                          .arg(column.decimals));
            return std::nullopt;
        }
        fraction.truncate(significant);
        qsizetype leading = 0;
        // Leading zeros are skipped, but one digit is kept. The integer digits plus the column's
        // decimals may not exceed 18, so with 2 decimals at most 16 integer digits fit.
        while (leading + 1 < whole.size() && whole.at(leading) == QLatin1Char('0'))
            ++leading;
        if (whole.size() - leading + column.decimals > 18) {
            giveReason(why, QStringLiteral("„%1“ ist zu groß für das Feld").arg(shown));
            return std::nullopt;
        }
    }
    // ",5" gets a whole part of 0. Only a minus sign is kept: "-1.234,50" gives "-1234.5", and
    // "+3" gives "3".
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    return result;
}

std::optional<Value> importKey(const QString& text, QString* why)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,10}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Value();
    bool ok = false;
    const qint64 key = trimmed.toLongLong(&ok);
    // The pattern allows at most ten digits, so toLongLong cannot overflow, and the range check
    // keeps the value within 32 bits; "2147483648" and "1.0" are refused.
    if (!whole.match(trimmed).hasMatch() || !ok || key > 2147483647LL || key < -2147483648LL) {
        if (why)
            *why = QStringLiteral("„%1“ ist keine ganze Zahl").arg(memoValue(trimmed));
        return std::nullopt;
    }
    return Value(key);
}

std::optional<Value> importNumber(const QString& text, QString* why, const NumberColumn& column)
{
    const QString trimmed = withoutTrailingBlanks(text);
    if (trimmed.trimmed().isEmpty())
        return Value(QStringLiteral("0"));
    const std::optional<QString> decimal = decimalText(trimmed, column, why);
    if (!decimal)
        return std::nullopt;
    return Value(*decimal);
}

std::optional<Value> importDate(const QString& text, QString* why)
{
    if (text.trimmed().isEmpty())
        return Value();
    QString error;
    const std::optional<QDate> date = readImportDate(text, &error);
    if (!date) {
        if (why)
            *why = QStringLiteral("„%1“ ist kein gültiges Datum").arg(memoValue(text.trimmed()));
        return std::nullopt;
    }
    return Value(*date);
}

std::optional<Value> importBirthDate(const QString& text, QString* why, const QDate& today)
{
    if (text.trimmed().isEmpty())
        return Value();
    QString error;
    const std::optional<QDate> date = readImportDate(text, &error, true, today);
    if (!date) {
        if (why)
            *why = QStringLiteral("„%1“ ist kein gültiges Datum").arg(memoValue(text.trimmed()));
        return std::nullopt;
    }
    return Value(*date);
}

Value importText(const QString& text, bool trimEnd, const QString& whenEmpty)
{
    // With trimEnd, a cell of blanks counts as empty and takes whenEmpty. Every "|" is turned into
    // a line break afterwards, so "a|b" is stored as "a\r\nb".
    QString value = trimEnd ? withoutTrailingBlanks(text) : text;
    if (value.isEmpty())
        value = whenEmpty;
    value.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    return Value(value);
}

Value importPostalCode(const QString& text)
{
    QString code = withoutTrailingBlanks(text);
    // Shorter codes are padded on the left, "1234" becoming "01234", and longer ones are kept as
    // they are. An empty cell or "0" pads to "00000" and becomes NULL.
    while (code.size() < 5)
        code.prepend(QLatin1Char('0'));
    if (code == QLatin1String("00000"))
        return Value();
    return Value(code);
}

std::optional<Value> importSinceDate(const QString& text, QString* why, const QDate& today)
{
    const QString trimmed = text.trimmed();
    // A lone "-" gives NULL and a blank cell gives today. Anything else goes through importDate,
    // which also supplies the reason on failure.
    if (trimmed == QLatin1String("-"))
        return Value();
    if (trimmed.isEmpty())
        return Value(today);
    return importDate(trimmed, why);
}

Value importGroupList(const QString& text)
{
    QString groups = withoutTrailingBlanks(text);
    // An empty cell gives an empty text, not NULL. Otherwise a missing final comma is appended, so
    // "a,b" becomes "a,b,".
    if (groups.isEmpty())
        return Value(QString());
    if (!groups.endsWith(QLatin1Char(',')))
        groups += QLatin1Char(',');
    return Value(groups);
}

QString importMeterNumber(const QString& text)
{
    QString number = text;
    // Only a lowercase "z_" at the very start is removed, and only once, before trailing blanks
    // are cut: "z_123 " gives "123".
    if (number.startsWith(QLatin1String("z_")))
        number = number.mid(2);
    return withoutTrailingBlanks(number);
}

Value importYear(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // A text that is not a whole number, or a year below 1, gives NULL: " 2019 " gives 2019, while
    // "0" gives NULL.
    if (!ok || year < 1)
        return Value();
    return Value(year);
}

} // namespace qel::exchange
