/*
 * Computes a position's total rounded to cents, and an invoice's SUMME, OSUMME and state from its
 * positions, payments and reminder fees.
 */
#include "billing/InvoiceTotals.h"

namespace qel {

Money PositionTotal(Money quantity, Money price)
{
    // Units are 1/10000 each, so the product is in 1/10^8; cents are 1/10^2.
    constexpr qint64 unitsPerCentSquared = Money::UnitsPerOne * Money::UnitsPerOne / 100;
    // Widened to 128 bits so the product cannot overflow; e.g. 2.5 × 3.3333 gives 25000 × 33333 =
    // 833,325,000, divided by 10^6 into 833 cents.
    const qint64 cents = divideRounded(__int128(quantity.units()) * price.units(), unitsPerCentSquared);
    return Money::fromCents(cents);
}

InvoiceTotals ComputeInvoiceTotals(const InvoiceTotalsInput& input)
{
    InvoiceTotals totals;
    Money paid;
    for (Money amount : input.positionTotals)
        totals.summe += amount;
    for (Money amount : input.paid)
        paid += amount;
    totals.osumme = totals.summe - paid + input.reminderFee1 + input.reminderFee2 - input.reminderPaid1
                    - input.reminderPaid2;

    const QString status = input.status.trimmed();
    const bool keep = status == QLatin1String("E") || status == QLatin1String("S") || status == QLatin1String("Z");
    if (keep) {
        totals.status = status;
    } else {
        // Overpayment counts like an open amount: OSUMME −0.08 gives 0.08, within PaidTolerance,
        // so B.
        const Money open = totals.osumme < Money() ? -totals.osumme : totals.osumme;
        totals.status = open <= PaidTolerance ? QStringLiteral("B") : QStringLiteral("O");
    }
    return totals;
}

} // namespace qel
