#pragma once

#include "billing/InvoiceLevel.h"
#include "reports/Crosstabs.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qel {

// What the user chose for an overview of the invoices as a crosstab (amounts per account).
struct InvoiceCrosstabChoice {
    QDate from;                                   // invalid: no lower end
    QDate to;                                     // invalid: no upper end
    QString dateField = QStringLiteral("DRUCKDATUM"); // DRUCKDATUM, ZAHLZIEL or DATUM
    QStringList statuses;                         // letters of E, O, B, S; empty: every status
    bool sumsOnly = false;                        // one row per recipient instead of per invoice
};

// The three selects of the crosstab of a level's invoices sent by `sender` (the federation
// sends as 1, a club as its key): the accounts as columns, one row per recipient (with the
// invoice number unless sums only), the amounts of the positions summed per row and account.
// Every value is bound; the date column is taken from a fixed list (anything else is refused).
CrosstabQueries InvoiceCrosstabQueries(InvoiceLevel level, int sender, const InvoiceCrosstabChoice& choice);

// The status list as the export of member invoices takes it ("'E','O'"); all four statuses
// when none is chosen.
QString InvoiceStatusList(const QStringList& statuses);

} // namespace qel
