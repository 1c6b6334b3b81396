#pragma once

#include <QDate>
#include <QString>

// First and last days of months and years, and the date literal for SQL texts.
namespace qel {

QDate MonthEnd(const QDate& date);
QDate YearStart(const QDate& date);
QDate YearEnd(const QDate& date);

// "MM/DD/YYYY" in double quotes; the SQL text helpers turn the quotes into single ones.
QString QuotedUSDate(const QDate& date);

} // namespace qel
