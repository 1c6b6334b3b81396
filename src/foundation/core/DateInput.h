#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace qel {

// A date as users type it into a date field or a grid cell:
// - with points: "15.04.1921", "15.4.1921", "15.4.21", "15.4." (this year); "/" and "-" serve
//   as points too, and "1921-04-15" is read as year-month-day;
// - digits only: "150421" (ddmmyy), "15041921" (ddmmyyyy), "1504" (ddmm of this year).
// A two-digit year is the one of the hundred years from 80 years before `today` to 19 after
// it (in 2026: 21 is 2021, 47 is 1947).
// An empty text (blanks only) is no date: std::nullopt with an empty `error`. Anything else
// that is no date is std::nullopt with the message in `error`: a day that the month does not
// have ("Den 31.02.2024 gibt es nicht."), or a text that is no date at all.
std::optional<QDate> parseDateInput(QStringView text, QString* error = nullptr,
                                    const QDate& today = QDate::currentDate());

// As parseDateInput, for a date that never lies ahead, such as a birth date: a two-digit year
// takes the century that puts the date on or before `today` (on 14.12.2026: 02.02.41 is
// 02.02.1941, 14.12.26 is 14.12.2026, 15.12.26 is 15.12.1926).
std::optional<QDate> parsePastDateInput(QStringView text, QString* error = nullptr,
                                        const QDate& today = QDate::currentDate());

// The text a date field shows: dd.MM.yyyy; empty for an invalid date.
QString dateInputText(const QDate& date);

} // namespace qel
