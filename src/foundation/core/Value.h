#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <variant>
#include <vector>

namespace qel {

// One database value as the program passes it around. "Empty" stands for no value (no row,
// NULL, no SQL); it converts to 0 and to the empty text, which callers rely on.
class Value {
public:
    enum class Type { Empty, Bool, Int, Money, Double, Text, Date, Time, DateTime, Bytes };

    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(qint64(v)) {}
    Value(qint64 v) : m_data(v) {}
    Value(Money v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(const QString& v) : m_data(v) {}
    Value(const char* v) : m_data(QString::fromUtf8(v)) {}
    Value(const QDate& v);
    Value(const QTime& v);
    Value(const QDateTime& v);
    static Value bytes(const QByteArray& v);

    Type type() const { return Type(m_data.index()); }
    bool isEmpty() const { return type() == Type::Empty; }

    qint64 toInt64() const;
    int toInt() const { return int(toInt64()); }
    double toDouble() const;
    Money toMoney() const;
    // Dates as dd.MM.yyyy, numbers with a decimal comma, flags as J/N: the texts a user sees.
    QString toString() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    // J, Y, 1, T(RUE) count as true; everything else as false.
    bool toBool() const;
    QByteArray toBytes() const;

    // Timestamps compare by date and time as they read (the database's are wall-clock times):
    // an hour the clock repeats in autumn is one time, whichever of its two instants a
    // conversion picked.
    bool operator==(const Value& other) const;

private:
    using Data = std::variant<std::monostate, bool, qint64, Money, double, QString, QDate, QTime,
                              QDateTime, QByteArray>;
    Data m_data;
};

// The values of one row, in the order the columns were asked for.
using VarArray = std::vector<Value>;

// A date and time as the database keeps it, without zone: in local time, or in UTC where the
// local clock skips that hour (it would be no valid local time and read as empty). Written
// back, it gives the same date and time.
QDateTime wallClockDateTime(const QDate& date, const QTime& time);

// A date and time as typed or written: the date (dd.MM.yyyy, d.M.yyyy, yyyy-MM-dd) and, after a
// space, the time (h:mm, h:mm:ss, h:mm:ss.zzz); without a time, midnight. None when the date or
// the time given cannot be read.
std::optional<QDateTime> parseDateTimeText(const QString& text);

} // namespace qel
