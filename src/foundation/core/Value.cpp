/*
 * Implements Value's conversions and two wall-clock date/time helpers. type() is the variant
 * index, so each switch follows the order of the Type enum. Types with no conversion give 0,
 * false, empty text or an invalid date or time. Text is read through Money::parse, parseDouble,
 * parseDate and parseDateTimeText. Display texts use the German forms: decimal comma, dd.MM.yyyy
 * and J/N.
 */
#include "foundation/core/Value.h"

#include <QStringList>

#include <cmath>

namespace qel {

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

QString germanNumber(double v)
{
    // Gives the shortest text that reads back as the same double, with a comma: 0.5 gives "0,5".
    // Large or small values can come out in exponent form, such as "1e+20".
    return QString::number(v, 'g', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
}

double parseDouble(const QString& text)
{
    QString s = text.trimmed();
    // Points count as thousands separators only when a comma is present: "1.234,5" gives 1234.5.
    // Without a comma, "1.234" is read as 1.234. Text that is not a number gives 0.0.
    if (s.contains(QLatin1Char(',')) ) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? d : 0.0;
}

QDate parseDate(const QString& text)
{
    // A timestamp text gives its date part.
    const QString s = text.trimmed().section(QLatin1Char(' '), 0, 0);
    // The formats are tried in this order and the first valid date wins; the ISO form comes last.
    for (const auto& format : {DateFormat, QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(s, format);
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

Value::Value(const QDate& v)
{
    // An invalid date, time or timestamp leaves the value Empty, so it converts to empty text
    // rather than to an invalid date.
    if (v.isValid())
        m_data = v;
}

Value::Value(const QTime& v)
{
    if (v.isValid())
        m_data = v;
}

Value::Value(const QDateTime& v)
{
    if (v.isValid())
        m_data = v;
}

Value Value::bytes(const QByteArray& v)
{
    Value result;
    result.m_data = v;
    return result;
}

qint64 Value::toInt64() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int: return std::get<qint64>(m_data);
    case Type::Money: return std::get<Money>(m_data).rounded(0).units() / Money::UnitsPerOne;
    // std::llround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
    case Type::Double: return qint64(std::llround(std::get<double>(m_data)));
    case Type::Text: {
        // Text goes through Money::parse, so it follows Money's reading of numbers; text it cannot
        // read gives 0.
        const auto m = Money::parse(std::get<QString>(m_data));
        return m ? m->rounded(0).units() / Money::UnitsPerOne : 0;
    }
    default: return 0;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int: return double(std::get<qint64>(m_data));
    case Type::Money: return std::get<Money>(m_data).toDouble();
    case Type::Double: return std::get<double>(m_data);
    case Type::Text: return parseDouble(std::get<QString>(m_data));
    default: return 0;
    }
}

Money Value::toMoney() const
{
    switch (type()) {
    case Type::Int: return Money::fromInt(std::get<qint64>(m_data));
    case Type::Money: return std::get<Money>(m_data);
    case Type::Double: return Money::fromDouble(std::get<double>(m_data));
    case Type::Text: return Money::parse(std::get<QString>(m_data)).value_or(Money());
    default: return Money();
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Empty: return {};
    case Type::Bool: return std::get<bool>(m_data) ? QStringLiteral("J") : QStringLiteral("N");
    case Type::Int: return QString::number(std::get<qint64>(m_data));
    case Type::Money: return std::get<Money>(m_data).toShortString(QLatin1Char(','));
    case Type::Double: return germanNumber(std::get<double>(m_data));
    case Type::Text: return std::get<QString>(m_data);
    case Type::Date: return std::get<QDate>(m_data).toString(DateFormat);
    case Type::Time: return std::get<QTime>(m_data).toString(QStringLiteral("hh:mm:ss"));
    case Type::DateTime: return std::get<QDateTime>(m_data).toString(DateTimeFormat);
    // Bytes are shown as UTF-8 text.
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(m_data));
    }
    // Reached only if the variant index falls outside the enumerators handled above.
    return {};
}

QDate Value::toDate() const
{
    switch (type()) {
    case Type::Date: return std::get<QDate>(m_data);
    case Type::DateTime: return std::get<QDateTime>(m_data).date();
    case Type::Text: return parseDate(std::get<QString>(m_data));
    default: return {};
    }
}

QTime Value::toTime() const
{
    // Text is not parsed for a time; it gives an invalid QTime.
    switch (type()) {
    case Type::Time: return std::get<QTime>(m_data);
    case Type::DateTime: return std::get<QDateTime>(m_data).time();
    default: return {};
    }
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::Date: return QDateTime(std::get<QDate>(m_data), QTime(0, 0));
    case Type::DateTime: return std::get<QDateTime>(m_data);
    case Type::Text: {
        const QString s = std::get<QString>(m_data).trimmed();
        // A text whose time part cannot be read, such as a date followed by "25:00", still gives
        // its date at midnight. A text with no readable date gives a QDateTime built on an invalid
        // date.
        if (const std::optional<QDateTime> dt = parseDateTimeText(s))
            return *dt;
        // A time that cannot be read leaves the date, as texts of settings and files are read.
        return QDateTime(parseDate(s), QTime(0, 0));
    }
    default: return {};
    }
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_data);
    case Type::Int: return std::get<qint64>(m_data) != 0;
    case Type::Money: return !std::get<Money>(m_data).isZero();
    case Type::Double: return std::get<double>(m_data) != 0;
    case Type::Text: {
        // The text is trimmed and upper-cased first, so " true " and "y" count as true, while "ja"
        // counts as false.
        const QString s = std::get<QString>(m_data).trimmed().toUpper();
        return s == QLatin1String("J") || s == QLatin1String("Y") || s == QLatin1String("1")
            || s == QLatin1String("T") || s == QLatin1String("TRUE");
    }
    default: return false;
    }
}

QByteArray Value::toBytes() const
{
    if (type() == Type::Bytes)
        return std::get<QByteArray>(m_data);
    // Other types are converted through their display text: Int 42 gives the bytes "42", and Empty
    // gives no bytes.
    return toString().toUtf8();
}

bool Value::operator==(const Value& other) const
{
    // Date and time are compared without their time spec. A timestamp that wallClockDateTime put
    // into UTC therefore equals a local one that reads the same.
    const auto* mine = std::get_if<QDateTime>(&m_data);
    const auto* theirs = std::get_if<QDateTime>(&other.m_data);
    if (mine && theirs)
        return mine->date() == theirs->date() && mine->time() == theirs->time();
    // std::variant compares the alternative first, so Int 1 and Double 1.0 are unequal, and so are
    // Int 1 and Text "1".
    return m_data == other.m_data;
}

QDateTime wallClockDateTime(const QDate& date, const QTime& time)
{
    QDateTime local(date, time);
    // A local QDateTime is invalid when the clock skips that hour. UTC keeps the same date and
    // time as they read.
    if (!local.isValid() && date.isValid() && time.isValid())
        return QDateTime(date, time, Qt::UTC);
    return local;
}

std::optional<QDateTime> parseDateTimeText(const QString& text)
{
    // simplified() merges runs of blanks, so "a  b" splits into two parts. An empty text yields
    // one empty part, whose date is invalid.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    // More than two parts never gives a date.
    const QDate date = parts.size() <= 2 ? parseDate(parts.front()) : QDate();
    if (!date.isValid())
        return std::nullopt;
    if (parts.size() == 1)
        return wallClockDateTime(date, QTime(0, 0));
    // The longest format is tried first; "9:05" still matches "h:mm".
    for (const char* format : {"h:mm:ss.zzz", "h:mm:ss", "h:mm"}) {
        const QTime time = QTime::fromString(parts.back(), QLatin1String(format));
        if (time.isValid())
            return wallClockDateTime(date, time);
    }
    return std::nullopt;
}

} // namespace qel
