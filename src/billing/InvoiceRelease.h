#pragma once

#include "billing/InvoiceLevel.h"

#include <QString>

#include <optional>

namespace qel {

namespace db { class Transaction; }

// What becomes of an invoice's charges when the invoice is reset or deleted, and the deletion of
// an invoice itself. Everything runs in the caller's transaction.

// Releases the charges of an invoice that is reset or deleted: every position's charge whose
// number is still this invoice's becomes open again, and so do the work hours that carry its
// number without a position (missing or paid-out hours at a price of 0). Hours carried over
// ("Umbuchung") were never billed on it and keep their mark. Returns how many charges still
// carried the number.
int ReleaseInvoiceCharges(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// Recomputes the header totals of an invoice.
void RecomputeInvoiceTotals(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// The refusal (German, as shown) when an invoice in this state may not be deleted: only a draft
// (E) or a reset invoice (Z) may go. A printed, paid or cancelled one is the record of an
// invoice that was sent.
std::optional<QString> InvoiceDeletionRefusal(const QString& status, const QString& number);

// Deletes an invoice: its charges are released, its positions and its header go. Its number
// stays drawn (the next invoice of the recipient gets a new one). Throws qel::Error with the
// refusal for an invoice that may not be deleted, or when there is no such invoice.
void DeleteInvoice(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

} // namespace qel
