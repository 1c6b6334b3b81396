/*
 * Reads one row of a RecordData by column name and turns its stored Value into the form a takeover
 * statement argument needs. Every accessor goes through value(), which finds the column with a
 * case-insensitive search and yields an empty Value for an unknown column or a row past the end.
 * The text accessors then pass the value through typedText, while number, date and flag interpret
 * the raw type themselves. number turns an unusable value into a ConversionError naming the
 * column, and whole builds on it, whereas wholeOrZero reads the displayed text and falls back to
 * 0.
 */
#include "exchange/takeover/SourceRow.h"

#include "exchange/takeover/TakeoverSource.h"
#include "foundation/util/RtfText.h"

#include <QLocale>

namespace qel::exchange {

namespace {

// Linear search in which the first field whose name matches, ignoring case, wins, so duplicate
// names resolve to the earlier column; -1 when none matches.
int sourceColumnIndex(const RecordData& data, const QString& column)
{
    for (size_t i = 0; i < data.fields.size(); ++i) {
        if (data.fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString shortestNumber(double value)
{
    // FloatingPointShortest gives the fewest digits that read back as the same double, e.g. 2.5
    // gives "2.5" and 3.0 gives "3"; very large or very small values come out in exponent form.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString typedText(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Empty: return {};
    case Value::Type::Double: {
        const QString text = shortestNumber(value.toDouble());
        // Exponent form such as "1e-05" is not how a number is typed, so such values go through
        // Money's short text instead.
        if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            return Money::fromDouble(value.toDouble()).toShortString();
        return text;
    }
    case Value::Type::Money: return value.toMoney().toShortString();
    case Value::Type::Int: return QString::number(value.toInt64());
    default: return value.toString();
    }
}

QString SourceRow::readFailure() const
{
    return value(kReadFailureColumn).toString();
}

Value SourceRow::value(const QString& column) const
{
    const int index = sourceColumnIndex(m_data, column);
    // An unknown column and a row index at or past the end both read as empty, so no caller
    // indexes out of range.
    if (index < 0 || m_row >= m_data.rows.size())
        return {};
    return m_data.rows[m_row][size_t(index)];
}

Value SourceRow::text(const QString& column) const
{
    const QString typed = typedText(value(column));
    // An empty typed text becomes a NULL Value rather than an empty string.
    return typed.isEmpty() ? Value() : Value(typed);
}

Value SourceRow::compact(const QString& column) const
{
    QString typed = typedText(value(column));
    // Only ordinary spaces are removed; tabs and other blank characters stay.
    typed.remove(QLatin1Char(' '));
    return typed.isEmpty() ? Value() : Value(typed);
}

Value SourceRow::plainText(const QString& column) const
{
    const QString typed = typedText(value(column));
    if (typed.isEmpty())
        return {};
    // The RTF conversion runs only on non-empty text; if it yields nothing, the column reads as
    // NULL.
    const QString plain = RtfToPlainText(typed);
    return plain.isEmpty() ? Value() : Value(plain);
}

Value SourceRow::number(const QString& column) const
{
    const Value v = value(column);
    switch (v.type()) {
    // Empty reads as a default Money, so a missing column converts rather than fails.
    case Value::Type::Empty: return Money();
    case Value::Type::Money: return v;
    case Value::Type::Int: return Money::fromInt(v.toInt64());
    case Value::Type::Double:
        try {
            return Money::fromDouble(v.toDouble());
        } catch (const Error&) {
            throw ConversionError(QStringLiteral("%1: Zahl außerhalb des Bereichs").arg(column));
        }
    case Value::Type::Bool: return Money::fromInt(v.toBool() ? 1 : 0);
    default: {
        // Text is trimmed, and blank text counts as empty; any other text must parse as Money or
        // the row fails with the column and the text.
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return Money();
        const std::optional<Money> parsed = Money::parse(text);
        if (!parsed)
            throw ConversionError(QStringLiteral("%1: \"%2\" ist keine Zahl").arg(column, text));
        return *parsed;
    }
    }
}

Value SourceRow::whole(const QString& column) const
{
    // Rounds the Money to zero places and divides its units by UnitsPerOne, giving an integer; a
    // ConversionError from number passes through.
    return number(column).toMoney().rounded(0).units() / Money::UnitsPerOne;
}

Value SourceRow::wholeOrZero(const QString& column) const
{
    bool ok = false;
    // Goes through the displayed text, so a double shown as "12.5" or a text like "abc" fails
    // toInt and yields 0, while "12" gives 12; values beyond int range also fail.
    const int number = display(column).trimmed().toInt(&ok);
    return qint64(ok ? number : 0);
}

Value SourceRow::date(const QString& column) const
{
    const Value v = value(column);
    if (v.type() == Value::Type::Date)
        return v;
    if (v.type() == Value::Type::DateTime)
        return v.toDateTime().date();
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Text is tried first in day.month.year form, then as ISO; text that matches neither becomes
    // NULL.
    QDate parsed = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!parsed.isValid())
        parsed = QDate::fromString(text, Qt::ISODate);
    return parsed.isValid() ? Value(parsed) : Value();
}

bool SourceRow::flag(const QString& column) const
{
    const Value v = value(column);
    if (v.type() == Value::Type::Bool)
        return v.toBool();
    // Anything that is not a Bool is compared as trimmed upper-case text, so " ja" is true, and
    // empty, "N" or any other text is false.
    const QString text = v.toString().trimmed().toUpper();
    return text == QStringLiteral("J") || text == QStringLiteral("Y") || text == QStringLiteral("T")
           || text == QStringLiteral("TRUE") || text == QStringLiteral("1") || text == QStringLiteral("JA");
}

Value SourceRow::yesNo(const QString& column) const
{
    return flag(column) ? QStringLiteral("J") : QStringLiteral("N");
}

QString SourceRow::display(const QString& column) const
{
    return typedText(value(column));
}

} // namespace qel::exchange
