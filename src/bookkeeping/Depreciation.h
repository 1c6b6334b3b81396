#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

#include <vector>

namespace qel {

// One year of a depreciation schedule.
struct T_AFA {
    int Jahr = 0;
    Money Anfangswert; // book value at the start of the year
    Money Endwert;     // book value at the end of the year
    Money Afa;         // depreciation of the year
    Money Prozent;     // rate shown for the year
    QString Typ;       // method letter of the year
    QString Text;      // "Übergang zu Linear" in the year of the switch
    bool operator==(const T_AFA&) const = default;
};

// What a schedule is computed from: the asset's acquisition and depreciation data.
struct DepreciationBasis {
    QDate adatum;        // acquisition date
    int nutzdauer = 0;   // useful life in years
    Money startwert;     // acquisition value
    Money restwert;      // memo value at which depreciation stops
    Money prozent;       // rate in percent, with its stored decimals
    bool laUebergang = false; // declining balance switches to linear when linear is larger
    QString typ;         // L linear, D declining balance, Z linear with a pro-rata first-year rate
};

// The schedule: one row per year from the acquisition year until the memo value is reached,
// then a closing row of the next year at the memo value. Every amount is computed on the exact
// decimal and rounded once to cents. The first year counts the acquisition month fully. No row
// ends below the memo value: the year that would takes the remainder, and declining balance
// still above it in the last year of the useful life takes the rest there, so the
// depreciations of L, D and Z add up exactly to the acquisition value minus the memo value. A
// useful life below 1 has no schedule.
std::vector<T_AFA> Fill_AFA(const DepreciationBasis& basis);

// The book value at the start of the month of `datum` (the schedule runs first): the value at
// the start of that year minus the elapsed months' share of the year's depreciation, rounded
// to cents once. A date in the acquisition month gives the acquisition value; a year without
// a schedule row gives the memo value.
Money GetZeitwert(const QDate& datum, const DepreciationBasis& basis);

} // namespace qel
