/*
 * Converts values to a field's type for the RecordSet: values that match or are Empty pass
 * through, texts are read with the German input rules of the number, money and date parsers, and
 * other values use Value's own conversions. A text that cannot be read throws Error, with the
 * parser's own message when it gives one and otherwise a message naming the text and the kind
 * expected.
 */
#include "foundation/dataset/FieldDef.h"

#include "foundation/core/DateInput.h"
#include "foundation/core/Error.h"
#include "foundation/core/NumberInput.h"


namespace qel {

namespace {

// Never returns, so parseTime can end in it without a return statement.
[[noreturn]] void refuse(const QString& text, const QString& kind)
{
    throw Error(QStringLiteral("\"%1\" ist kein gültiger Wert (%2 erwartet).").arg(text, kind));
}

// A number as the user types it, the German way ("1.234,5"); the same reading for every
// numeric field, so "1.234" is 1234 in an amount, a count and an area alike.
QString numberText(const QString& text, const QString& kind)
{
    QString error;
    const std::optional<QString> plain = normalizeNumberInput(text, &error, 18);
    // The parser's own message is preferred over the generic one.
    if (!plain)
        throw Error(error.isEmpty() ? QStringLiteral("\"%1\" ist kein gültiger Wert (%2 erwartet).").arg(text, kind) : error);
    return *plain;
}

double parseDouble(const QString& text)
{
    bool ok = false;
    const double d = numberText(text, QStringLiteral("Zahl")).toDouble(&ok);
    if (!ok)
        refuse(text, QStringLiteral("Zahl"));
    return d;
}

qint64 parseInt(const QString& text)
{
    QString plain = numberText(text, QStringLiteral("ganze Zahl"));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // "12,0" is a whole number; "12,5" is not.
        for (qsizetype i = point + 1; i < plain.size(); ++i)
            if (plain.at(i) != QLatin1Char('0'))
                refuse(text, QStringLiteral("ganze Zahl"));
        // "12,0" leaves "12" here and gives 12.
        plain.truncate(point);
    }
    bool ok = false;
    // A value beyond the 64-bit range fails here and is refused.
    const qint64 v = plain.toLongLong(&ok);
    if (!ok)
        refuse(text, QStringLiteral("ganze Zahl"));
    return v;
}

QTime parseTime(const QString& text)
{
    const QString s = text.trimmed();
    // Formats are tried from the longest to the shortest; the first valid time wins.
    for (const char* format : {"hh:mm:ss.zzz", "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    refuse(text, QStringLiteral("Uhrzeit"));
}

Value fromText(const QString& text, Value::Type type)
{
    switch (type) {
    case Value::Type::Int: return Value(parseInt(text));
    case Value::Type::Money: {
        QString error;
        const auto m = parseMoneyInput(text, &error);
        if (!m)
            throw Error(error.isEmpty() ? QStringLiteral("\"%1\" ist kein gültiger Wert (Betrag erwartet).").arg(text)
                                        : error);
        return Value(*m);
    }
    case Value::Type::Double: return Value(parseDouble(text));
    case Value::Type::Date: {
        // Typed dates ("15.4.21", "150421") as every date field reads them; a timestamp's
        // text gives its date.
        QString error;
        // The date parser goes first; only when it fails is the text read as a Value date, and its
        // error message is kept for the refusal.
        if (const auto d = parseDateInput(text, &error))
            return Value(*d);
        const QDate d = Value(text).toDate();
        if (!d.isValid())
            throw Error(error.isEmpty() ? QStringLiteral("\"%1\" ist kein gültiger Wert (Datum erwartet).").arg(text) : error);
        return Value(d);
    }
    case Value::Type::DateTime: {
        // A time typed with the date is read or refused, never taken as midnight.
        if (const std::optional<QDateTime> dt = parseDateTimeText(text))
            return Value(*dt);
        throw Error(QStringLiteral("\"%1\" ist kein gültiger Zeitpunkt. Geben Sie Datum und Uhrzeit z. B. als "
                                   "01.02.2024 10:00 oder 01.02.2024 10:00:30 ein.")
                        .arg(text.trimmed()));
    }
    case Value::Type::Time: return Value(parseTime(text));
    // A boolean comes from Value's own reading of the text.
    case Value::Type::Bool: return Value(Value(text).toBool());
    // Binary fields take the text's UTF-8 bytes.
    case Value::Type::Bytes: return Value::bytes(text.toUtf8());
    case Value::Type::Text: return Value(text);
    case Value::Type::Empty: return {};
    }
    // Reached only for a type outside the enumeration.
    return {};
}

} // namespace

Value coerceValue(const Value& value, Value::Type type)
{
    // An Empty target type keeps any value as it is.
    if (value.isEmpty() || value.type() == type || type == Value::Type::Empty)
        return value;
    if (value.type() == Value::Type::Text) {
        const QString text = value.toString();
        // Blank text becomes Empty, except for Bytes, where "  " stays as the bytes of those two
        // spaces.
        if (text.trimmed().isEmpty() && type != Value::Type::Bytes)
            return {};
        return fromText(text, type);
    }
    // Non-text values use Value's conversions, so a Double turns into an Int or Money through
    // toInt64 or toMoney.
    switch (type) {
    case Value::Type::Int: return Value(value.toInt64());
    case Value::Type::Money: return Value(value.toMoney());
    case Value::Type::Double: return Value(value.toDouble());
    case Value::Type::Text: return Value(value.toString());
    case Value::Type::Date: return Value(value.toDate());
    case Value::Type::Time: return Value(value.toTime());
    case Value::Type::DateTime: return Value(value.toDateTime());
    case Value::Type::Bool: return Value(value.toBool());
    case Value::Type::Bytes: return Value::bytes(value.toBytes());
    case Value::Type::Empty: return {};
    }
    return {};
}

} // namespace qel
