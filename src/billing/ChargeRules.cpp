/*
 * Sorts a recipient's target charges for one invoice: small predicates judge each charge as open,
 * work hours, carried over or with an amount, and PlanInvoice combines them into the lists of an
 * InvoicePlan.
 */
#include "billing/ChargeRules.h"

namespace qel {

QString carryOverMark()
{
    return QStringLiteral("Umbuchung");
}

bool IsOpenCharge(const InvoiceCharge& charge)
{
    return charge.renr.trimmed().isEmpty();
}

bool IsWorkHours(const InvoiceCharge& charge)
{
    return charge.idKa == KaMissingHours || charge.idKa == KaSurplusHours;
}

bool IsCarriedOver(InvoiceLevel level, const InvoiceCharge& charge)
{
    // Only member charges can be carried over; a club's work-hour charge with code "G" is not.
    return level == InvoiceLevel::Member && IsWorkHours(charge) && charge.znummer.trimmed() == QLatin1String("G");
}

bool HasAmount(InvoiceLevel level, const InvoiceCharge& charge)
{
    if (level == InvoiceLevel::Member)
        return !charge.total.isZero();
    // A club charge with quantity 0 or unit price 0 has no amount, whatever its GBETRAG holds.
    return !charge.quantity.isZero() && !charge.price.isZero();
}

bool GetsWorkHourMark(const InvoiceCharge& charge)
{
    return IsOpenCharge(charge) && IsWorkHours(charge) && !charge.quantity.isZero();
}

bool BecomesPosition(InvoiceLevel level, const InvoiceCharge& charge)
{
    return IsOpenCharge(charge) && HasAmount(level, charge) && !IsCarriedOver(level, charge);
}

bool IsAlreadyInvoiced(InvoiceLevel level, const InvoiceCharge& charge)
{
    return !IsOpenCharge(charge) && HasAmount(level, charge);
}

InvoicePlan PlanInvoice(InvoiceLevel level, const QList<InvoiceCharge>& charges)
{
    InvoicePlan plan;
    for (const InvoiceCharge& charge : charges) {
        // The branches are tried in order, so each charge lands in at most one list, and an open
        // work-hour charge with an amount becomes a position rather than a mark. An invoiced
        // charge without an amount matches no branch and is in no list.
        if (BecomesPosition(level, charge))
            plan.positions << charge.idSoll; // its position marks it with the number
        else if (GetsWorkHourMark(charge))
            (IsCarriedOver(level, charge) ? plan.carryOvers : plan.workHourMarks) << charge.idSoll;
        else if (IsAlreadyInvoiced(level, charge))
            plan.alreadyInvoiced << charge.idSoll;
        else if (IsOpenCharge(charge) && !IsWorkHours(charge) && !HasAmount(level, charge))
            plan.zeroAmount << charge.idSoll;
    }
    return plan;
}

} // namespace qel
