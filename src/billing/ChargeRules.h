#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Money.h"

#include <QList>
#include <QString>

namespace qel {

// Cost types of work hours: missing hours charged, surplus hours.
inline constexpr int KaMissingHours = 6300;
inline constexpr int KaSurplusHours = 6400;

// What invoicing reads of a target charge.
struct InvoiceCharge {
    qint64 idSoll = 0;
    int idKa = 0;
    Money quantity; // BMENGE
    Money price;    // EBETRAG
    Money total;    // GBETRAG
    QString renr;
    QString znummer; // members only: meter, or work-hour code ("G": carried into the next year)
};

// The mark of work hours carried into the next year instead of being billed.
QString carryOverMark();

bool IsOpenCharge(const InvoiceCharge& charge);
bool IsWorkHours(const InvoiceCharge& charge);
// Work hours of a member that are carried over ("G"): marked "Umbuchung", never billed.
bool IsCarriedOver(InvoiceLevel level, const InvoiceCharge& charge);
// The amount that decides whether a charge is billed: GBETRAG of a member's charge, quantity
// times unit price of a club's charge.
bool HasAmount(InvoiceLevel level, const InvoiceCharge& charge);
// An open work-hour charge with a quantity: it is marked with the invoice number (or with
// "Umbuchung") when its recipient is invoiced, so it is not billed again.
bool GetsWorkHourMark(const InvoiceCharge& charge);
// An open charge with an amount that is not carried over becomes a position.
bool BecomesPosition(InvoiceLevel level, const InvoiceCharge& charge);
// An already invoiced charge with an amount: offered again it is not billed again, and the
// member and club forms say so ("Bereits berechnete ...").
bool IsAlreadyInvoiced(InvoiceLevel level, const InvoiceCharge& charge);

// What writing one invoice does with the charges offered, decided on the charges as read
// before anything is marked.
struct InvoicePlan {
    QList<qint64> positions;        // in the order offered
    QList<qint64> workHourMarks;    // marked with the invoice number without becoming a position
    QList<qint64> carryOvers;       // marked "Umbuchung"
    QList<qint64> alreadyInvoiced;
    QList<qint64> zeroAmount;       // open, no work hours, of amount 0,00: left out and left open
    // A recipient is invoiced only when a position results: work hours without an amount alone
    // draw no number and write no header (the carry-overs are marked all the same).
    bool needsInvoice() const { return !positions.isEmpty(); }
};

InvoicePlan PlanInvoice(InvoiceLevel level, const QList<InvoiceCharge>& charges);

} // namespace qel
