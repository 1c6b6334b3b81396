#pragma once

#include "billing/InvoiceLevel.h"

namespace qel {

namespace db { class Database; }
class TADBs;

// "Offene Rechnungen mit Teilzahlungen": the invoices set to paid (B) that still show an open
// amount, each with the bookings of the client's bookkeeping that name it, into the temporary
// table TEMP (one row per booking, one row without booking for an invoice that has none),
// ordered by name, first name, invoice and booking date. Member level: the invoices of the
// club `club`. The invoices and bookings are kept in TEMPK and TEMPB.
void BuildPartialPaymentList(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int club);

} // namespace qel
