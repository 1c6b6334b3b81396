/*
 * Decides which dates the TARGET2 payment system settles on. EasterSunday supplies the movable
 * feasts, IsTarget2Day rejects weekends, the fixed holidays, Good Friday and Easter Monday, and
 * NextTarget2Day steps forward one day at a time until IsTarget2Day accepts.
 */
#include "payments/files/Target2Calendar.h"

namespace qel {

QDate EasterSunday(int year)
{
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    // Worked for 2024: h = 4, l = 5 and m = 0, so month = 123 / 31 = 3 and day = 123 % 31 + 1 =
    // 31, which gives 31 March.
    return QDate(year, month, day);
}

bool IsTarget2Day(const QDate& date)
{
    // Qt numbers Saturday 6 and Sunday 7, so both fail here.
    if (!date.isValid() || date.dayOfWeek() >= 6)
        return false;
    const int month = date.month();
    const int day = date.day();
    if ((month == 1 && day == 1) || (month == 5 && day == 1) || (month == 12 && (day == 25 || day == 26)))
        return false;
    const QDate easter = EasterSunday(date.year());
    return date != easter.addDays(-2) && date != easter.addDays(1);
}

QDate NextTarget2Day(const QDate& date)
{
    // The search starts on the following day, so a date that is itself a settlement day is never
    // returned.
    QDate next = date.addDays(1);
    while (!IsTarget2Day(next))
        next = next.addDays(1);
    return next;
}

} // namespace qel
