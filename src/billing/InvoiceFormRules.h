#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Money.h"

#include <QString>
#include <QStringList>

namespace qel {

// What the invoice forms decide from a header's values.
struct InvoiceFormHeader {
    QString status;
    Money summe, osumme;
    Money fee1, fee2;         // MAHN1GEB, MAHN2GEB
    Money feePaid1, feePaid2; // MAHN1BEZ, MAHN2BEZ
};

// Positions stay as they are once the invoice is paid or any money came in, on a position or
// on a reminder fee; the fees still open are no payment (for member and club invoices alike).
bool invoicePositionsReadOnly(InvoiceLevel level, const InvoiceFormHeader& header);

// A reminder fee that is paid in full: its date and amount are no longer edited.
bool reminderFeePaid(Money fee, Money paid);

// The state names the form shows for a state letter ("Entwurf", "Offen", ...).
QString invoiceStateName(const QString& status);

} // namespace qel
