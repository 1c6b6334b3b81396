#pragma once

#include "billing/InvoiceLevel.h"

#include <QtGlobal>

namespace qel {

namespace db { class Transaction; }

// What becomes of an invoice's charges when the invoice is reset. Everything runs in the
// caller's transaction.

// Releases the charges of an invoice that is reset: every position's charge whose
// number is still this invoice's becomes open again, and so do the work hours that carry its
// number without a position (missing or paid-out hours at a price of 0). Hours carried over
// ("Umbuchung") were never billed on it and keep their mark. Returns how many charges still
// carried the number.
int ReleaseInvoiceCharges(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// Recomputes the header totals of an invoice.
void RecomputeInvoiceTotals(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

} // namespace qel
