/*
 * Reads a typed date in one of three forms: digits only, ISO year-month-day, or day and month with
 * points and an optional year. parseDateInput and parsePastDateInput differ only in the flag
 * passed to parseDate, which fullYear uses to choose the century of a two-digit year. Failures
 * return std::nullopt and leave the German message in the optional error string through refuse.
 */
#include "foundation/core/DateInput.h"

#include <QRegularExpression>
#include <QStringList>

namespace qel {

namespace {

// The message is written only when the caller passed a place for it.
std::optional<QDate> refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

// A two-digit year in the hundred years around `today`, or (`past`) in the century that puts
// the day on or before it.
int fullYear(int year, int digits, int month, int day, const QDate& today, bool past)
{
    // Years typed with three or more digits, and the default of this year, pass unchanged.
    if (digits > 2)
        return year;
    // Worked numbers for today in 2026: 47 first becomes 2047, which is past 2045 and so becomes
    // 1947; 21 stays 2021; 45 stays 2045, and 46 stays 2046 until the 2045 limit moves it to 1946.
    // The window is therefore 1946 to 2045.
    int candidate = today.year() / 100 * 100 + year;
    if (past) {
        // On 14.12.2026, 26 stays 2026 for 14.12 but becomes 1926 for 15.12, since that day comes
        // after today.
        if (candidate > today.year()
            || (candidate == today.year() && (month > today.month() || (month == today.month() && day > today.day()))))
            candidate -= 100;
        return candidate;
    }
    if (candidate > today.year() + 19)
        candidate -= 100;
    else if (candidate <= today.year() - 81)
        candidate += 100;
    return candidate;
}

std::optional<QDate> parseDate(QStringView text, QString* error, const QDate& today, bool past);

} // namespace

QString dateInputText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

std::optional<QDate> parseDateInput(QStringView text, QString* error, const QDate& today)
{
    return parseDate(text, error, today, false);
}

std::optional<QDate> parsePastDateInput(QStringView text, QString* error, const QDate& today)
{
    return parseDate(text, error, today, true);
}

namespace {

std::optional<QDate> parseDate(QStringView text, QString* error, const QDate& today, bool past)
{
    // Clearing first keeps the rule that an empty text comes back with an empty error.
    if (error)
        error->clear();
    const QString typed = text.trimmed().toString();
    if (typed.isEmpty())
        return std::nullopt;
    const QString notADate =
        QStringLiteral("\"%1\" ist kein Datum. Geben Sie es z. B. als 15.04.1921, 15.4.21 oder 150421 ein.").arg(typed);

    int day = 0;
    int month = 0;
    // Forms without a year keep today's year, and yearDigits of 4 keeps fullYear from changing it.
    int year = today.year();
    int yearDigits = 4;

    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    // Both the year and its separator are optional, so "15.4" and "15.4." match with an empty
    // third group; a three-digit year does not match.
    static const QRegularExpression pointed(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})(?:[./-](\\d{2}|\\d{4})?)?$"));
    if (digitsOnly.match(typed).hasMatch()) {
        // Example: "150421" gives day 15, month 4 and two-digit year 21; lengths other than 4, 6
        // or 8 are refused.
        switch (typed.size()) {
        case 4: day = typed.left(2).toInt(); month = typed.mid(2, 2).toInt(); break;
        case 6: day = typed.left(2).toInt(); month = typed.mid(2, 2).toInt(); year = typed.mid(4).toInt(); yearDigits = 2; break;
        case 8: day = typed.left(2).toInt(); month = typed.mid(2, 2).toInt(); year = typed.mid(4).toInt(); break;
        default: return refuse(error, notADate);
        }
    } else if (const auto iso = isoDate.match(typed); iso.hasMatch()) {
        year = iso.captured(1).toInt();
        month = iso.captured(2).toInt();
        day = iso.captured(3).toInt();
    } else if (const auto m = pointed.match(typed); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        if (!m.captured(3).isEmpty()) {
            yearDigits = int(m.captured(3).size());
            year = m.captured(3).toInt();
        }
    } else {
        return refuse(error, notADate);
    }
    // The century is settled before the checks, so QDate below sees the full year, which matters
    // for 29 February.
    year = fullYear(year, yearDigits, month, day, today, past);
    if (month < 1 || month > 12)
        return refuse(error, QStringLiteral("\"%1\": Einen Monat %2 gibt es nicht.").arg(typed).arg(month));
    if (year < 1 || year > 9999)
        return refuse(error, notADate);
    // Day 0 and days the month lacks make the QDate invalid: "31.02.2024" gives "Den 31.02.2024
    // gibt es nicht.".
    const QDate date(year, month, day);
    if (!date.isValid())
        return refuse(error, QStringLiteral("Den %1.%2.%3 gibt es nicht.")
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(year, 4, 10, QLatin1Char('0')));
    return date;
}

} // namespace

} // namespace qel
