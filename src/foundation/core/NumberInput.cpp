/*
 * Turns German-style number input into plain text with a decimal point. It drops blanks and a
 * trailing euro sign, takes one leading sign, then splits whole and fraction at the comma, or by
 * the point rules. It checks the thousands groups, trims leading zeros and limits the whole
 * digits. parseMoneyInput hands that text to Money::parse. wholeDigitsOf derives the limit from a
 * column's precision and scale.
 */
#include "foundation/core/NumberInput.h"

#include <QRegularExpression>

namespace qel {

namespace {

bool isBlank(QChar c)
{
    // Pasted text brings non-breaking, narrow and zero-width blanks along.
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2007) || c == QChar(0x200B)
        || c == QChar(0x200C) || c == QChar(0x200D) || c == QChar(0x2060) || c == QChar(0xFEFF);
}

std::optional<QString> refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "1.234" or "12.345.678": points between groups of three, the first group without a
// leading zero.
bool isGrouped(const QString& whole)
{
    static const QRegularExpression grouped(QStringLiteral("^[1-9]\\d{0,2}(\\.\\d{3})+$"));
    return grouped.match(whole).hasMatch();
}

} // namespace

int wholeDigitsOf(int precision, int scale)
{
    // Precision 18, scale 4 gives 14. Precision 0, or one not above the scale (4 and 4), falls
    // back to 14.
    return precision > 0 && precision > scale ? precision - scale : 14;
}

std::optional<QString> normalizeNumberInput(QStringView text, QString* error, int maxWholeDigits)
{
    if (error)
        error->clear();
    QString s;
    for (QChar c : text)
        if (!isBlank(c))
            s += c;
    // Messages quote the input only trimmed, with its inner blanks, as the user typed it; s has
    // all blanks already removed.
    const QString shown = text.trimmed().toString();
    // The euro sign is chopped after the blanks are gone, so "12 €" reads as 12. A text of only
    // blanks or "€" returns nullopt with `error` left empty: empty input is no error.
    if (s.endsWith(QChar(0x20AC)))
        s.chop(1);
    if (s.isEmpty())
        return std::nullopt;

    bool negative = false;
    // Only one sign is taken off; "--5" keeps a "-" and is refused by the character check below.
    if (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+')) {
        negative = s.front() == QLatin1Char('-');
        s.remove(0, 1);
    }
    const QString notANumber = QStringLiteral("\"%1\" ist keine gültige Zahl (Beispiele: 1234,56 oder 1.234,56).").arg(shown);
    if (s.isEmpty())
        return refuse(error, notANumber);
    for (QChar c : s)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return refuse(error, notANumber);
    if (s.count(QLatin1Char(',')) > 1)
        return refuse(error, QStringLiteral("\"%1\" enthält mehr als ein Komma.").arg(shown));

    const QString badGroups =
        QStringLiteral("\"%1\": Tausenderpunkte trennen je drei Ziffern, das Komma die Nachkommastellen (z. B. 1.234,56).")
            .arg(shown);
    QString whole;
    QString fraction;
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    // With a comma, points may only group the whole part. "1,2.3" fails on the fraction, and
    // "12.34,5" fails because "12.34" is no grouping.
    if (comma >= 0) {
        whole = s.left(comma);
        fraction = s.mid(comma + 1);
        if (fraction.contains(QLatin1Char('.')))
            return refuse(error, badGroups);
        if (whole.contains(QLatin1Char('.'))) {
            if (!isGrouped(whole))
                return refuse(error, badGroups);
            whole.remove(QLatin1Char('.'));
        }
    } else if (s.contains(QLatin1Char('.'))) {
        // A grouped text always wins, so "1.234" is 1234. "12.5" and "0.125" fail the grouping (a
        // group of two, or a leading zero) and carry their one point as a decimal point. "1.2.3"
        // is refused.
        if (isGrouped(s)) {
            whole = s;
            whole.remove(QLatin1Char('.'));
        } else if (s.count(QLatin1Char('.')) == 1) {
            const qsizetype point = s.indexOf(QLatin1Char('.'));
            whole = s.left(point);
            fraction = s.mid(point + 1);
        } else {
            return refuse(error, badGroups);
        }
    } else {
        whole = s;
    }
    // A lone "," or "." leaves both parts empty. ",5" has only a fraction and becomes "0.5"; "5,"
    // has only a whole part and becomes "5".
    if (whole.isEmpty() && fraction.isEmpty())
        return refuse(error, notANumber);
    if (!allDigits(whole) || !allDigits(fraction))
        return refuse(error, notANumber);

    // "007" becomes "7" and "000" becomes "0". The loop keeps one digit, and an empty whole part
    // becomes "0" below.
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // A whole part of "0" passes any limit. With 14, a whole part of 15 digits is refused.
    if (whole != QLatin1String("0") && whole.size() > maxWholeDigits)
        return refuse(error, QStringLiteral("\"%1\" ist zu groß: das Feld nimmt höchstens %2 Stellen vor dem Komma.")
                                 .arg(shown)
                                 .arg(maxWholeDigits));
    QString result = whole;
    // The fraction stays as typed, trailing zeros included: "1,50" gives "1.50".
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // The minus is only kept when some digit is non-zero, so "-0,00" gives "0.00".
    if (negative && result.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        result.prepend(QLatin1Char('-'));
    return result;
}

std::optional<Money> parseMoneyInput(QStringView text, QString* error, int maxWholeDigits)
{
    // The limit is capped at 14, even for a field that allows more whole digits.
    const std::optional<QString> plain = normalizeNumberInput(text, error, std::min(maxWholeDigits, 14));
    if (!plain)
        return std::nullopt;
    return Money::parse(*plain);
}

} // namespace qel
