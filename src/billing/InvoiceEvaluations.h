#pragma once

#include "billing/InvoiceLevel.h"

namespace qel {

namespace db { class Database; }
class TADBs;

// The evaluations of the invoice list, each into the temporary table TEMP for its report.
// Cancelled invoices are left out; the year is the year of the payment target (ZAHLZIEL).

// Open invoices of `year` with what is still open; member invoices of the club `club` only
// when one is chosen (above 0), ordered by club. The number of rows.
int BuildOpenInvoiceList(db::Database& main, TADBs& temp, InvoiceLevel level, int year, int club);

// The invoiced amounts of `year` by account (member level also by club) with the account texts
// of the bookkeeping. Cancelled and reset invoices do not count (a reset one's charges are
// billed again by another). Throws qel::Error "Keine Konten für das Jahr … definiert!" when the
// bookkeeping has no accounts for the year.
void BuildYearOverview(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int year);

// The same per recipient (club or member). Members: of the club `club` when it is not -1,
// ordered by member key (order 'M') or plot (order 'G'); clubs always by club key.
void BuildYearOverviewPerRecipient(db::Database& main, db::Database& books, TADBs& temp, InvoiceLevel level, int year,
                                   int club, char order);

} // namespace qel
