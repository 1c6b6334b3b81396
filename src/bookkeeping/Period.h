#pragma once

#include <QDate>
#include <QString>

namespace qel {

// The period of a bookkeeping evaluation as the period dialog ("Zeitraum") offers it. Every
// evaluation reads one business year: the period lies within `year`.
struct PeriodChoice {
    enum class Kind { BusinessYear, Month, HalfYear, Range };
    Kind kind = Kind::BusinessYear;
    int year = 0;
    int month = 1;     // 1..12, for Month
    int half = 1;      // 1 or 2, for HalfYear
    QDate from, to;    // for Range
};

struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

// The dates of the choice; a "von - bis" period outside the year, or one that ends before it
// begins, is refused with the German message ("Zeitraum muss im Geschäftsjahr liegen").
Period ResolvePeriod(const PeriodChoice& choice);

// What "von - bis" proposes for a year: up to today in the current calendar year, else up to
// 31 December; from 1 January of that year.
Period ProposedRange(int year, const QDate& today);

// The month and half year preselected when none is chosen: today's (July on: the second half).
int ProposedHalfYear(const QDate& today);

// "01.01.2024 bis 31.12.2024", as the prints show a period.
QString PeriodText(const Period& period);

} // namespace qel
