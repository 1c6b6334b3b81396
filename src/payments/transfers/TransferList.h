#pragma once

#include <QDate>
#include <QString>

namespace qel {

namespace db { class Transaction; }

// The row form that edits a row of the transfer list: with SEPA on the SEPA pair, otherwise
// the older account-number pair; a direct debit ("L") gets the debit form, every other kind
// the credit-transfer form.
enum class TransferForm { SepaDebit, SepaTransfer, Debit, Transfer };
TransferForm TransferFormFor(bool sepaOn, const QString& typ);

// The kind of a new row after the list's "Typvorgabe": "G" for "Gutschriften", else "L".
QString NewRowKind(const QString& typBoxText);

// "Ausführungsdatum rücksetzen": the rows exported with `date` become open again (LS_DATUM NULL), in
// the caller's transaction. An invoice a released debit came from (ID_RE with level V or M)
// whose debit state is "L" with that date gets its LS_DATUM cleared and its LS_STATUS back:
// "H" when the first half of a half-yearly invoice is booked already, otherwise NULL.
struct TransferRelease {
    int rows = 0;     // rows of the list opened again
    int invoices = 0; // invoices whose debit state went back
};
TransferRelease ReleaseExportDate(db::Transaction& transaction, const QDate& date);
// What the user is told afterwards.
QString ReleaseMessage(const TransferRelease& release, const QDate& date);

} // namespace qel
