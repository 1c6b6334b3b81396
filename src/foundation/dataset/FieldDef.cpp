#include "foundation/dataset/FieldDef.h"

#include "foundation/core/Error.h"

#include <QLocale>

namespace qel {

namespace {

[[noreturn]] void refuse(const QString& text, const QString& kind)
{
    throw Error(QStringLiteral("\"%1\" ist kein gültiger Wert (%2 erwartet).").arg(text, kind));
}

// German number text: "1.234,5" or "1234.5".
double parseDouble(const QString& text)
{
    QString s = text.trimmed();
    if (s.contains(QLatin1Char(','))) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        refuse(text, QStringLiteral("Zahl"));
    return d;
}

qint64 parseInt(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        return v;
    // "1.234" with thousands separators, or "12,0".
    const auto m = Money::parse(text);
    if (!m || m->units() % Money::UnitsPerOne != 0)
        refuse(text, QStringLiteral("ganze Zahl"));
    return m->units() / Money::UnitsPerOne;
}

QTime parseTime(const QString& text)
{
    const QString s = text.trimmed();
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
        const auto m = Money::parse(text);
        if (!m)
            refuse(text, QStringLiteral("Betrag"));
        return Value(*m);
    }
    case Value::Type::Double: return Value(parseDouble(text));
    case Value::Type::Date: {
        const QDate d = Value(text).toDate();
        if (!d.isValid())
            refuse(text, QStringLiteral("Datum"));
        return Value(d);
    }
    case Value::Type::DateTime: {
        const QDateTime dt = Value(text).toDateTime();
        if (!dt.isValid())
            refuse(text, QStringLiteral("Datum"));
        return Value(dt);
    }
    case Value::Type::Time: return Value(parseTime(text));
    case Value::Type::Bool: return Value(Value(text).toBool());
    case Value::Type::Bytes: return Value::bytes(text.toUtf8());
    case Value::Type::Text: return Value(text);
    case Value::Type::Empty: return {};
    }
    return {};
}

} // namespace

Value coerceValue(const Value& value, Value::Type type)
{
    if (value.isEmpty() || value.type() == type || type == Value::Type::Empty)
        return value;
    if (value.type() == Value::Type::Text) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty() && type != Value::Type::Bytes)
            return {};
        return fromText(text, type);
    }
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
