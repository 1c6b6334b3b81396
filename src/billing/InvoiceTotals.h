#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QString>

namespace qel {

// An invoice is paid when its open amount is this much or less, either way.
inline constexpr Money PaidTolerance = Money::fromCents(10);

// The total of one position: quantity times unit price on the exact decimal, rounded to cents.
Money PositionTotal(Money quantity, Money price);

// What the header totals are computed from.
struct InvoiceTotalsInput {
    QString status;
    QList<Money> positionTotals; // GBETRAG of every position
    QList<Money> paid;           // BEZAHLT of every position
    Money reminderFee1, reminderFee2;   // MAHN1GEB, MAHN2GEB
    Money reminderPaid1, reminderPaid2; // MAHN1BEZ, MAHN2BEZ
};

struct InvoiceTotals {
    Money summe;   // SUMME
    Money osumme;  // OSUMME
    QString status;
    bool operator==(const InvoiceTotals&) const = default;
};

// The header-total rule: SUMME is the sum of the positions' totals, OSUMME that sum less what
// was paid on the positions, plus the reminder fees less what was paid on them. The state
// becomes B when the open amount is 0.10 or less either way, else O, except that a draft (E), a
// cancelled (S) and a reset invoice (Z) keep their state, on both levels: a reset invoice's
// charges are released and may be billed again. P_CALC_RESUMME_VE and P_CALC_RESUMME_VB apply
// the same rule in the database.
InvoiceTotals ComputeInvoiceTotals(const InvoiceTotalsInput& input);

} // namespace qel
