#pragma once

#include <QDate>

namespace qel {

// Easter Sunday of a year (Gregorian calendar).
QDate EasterSunday(int year);

// True on the days the TARGET2 payment system settles: not Saturday or Sunday, not 1 January,
// Good Friday, Easter Monday, 1 May, 25 or 26 December.
bool IsTarget2Day(const QDate& date);

// The first TARGET2 day after `date`.
QDate NextTarget2Day(const QDate& date);

} // namespace qel
