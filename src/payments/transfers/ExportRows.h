#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

#include <vector>

namespace qel {

namespace db { class Transaction; }
class RecordSet;

// One row of the transfer list as the bank-file exports see it: a snapshot taken once, checked
// and written as it stands (later edits of the list do not reach a file being written).
struct TransferRow {
    qint64 id = 0;     // ID_UEBW
    QString typ;       // "L" direct debit, "G" credit transfer
    QString ls;        // "J": a debit the DTAUS export may take
    QDate lsDatum;     // execution date of its file; invalid while the row is open
    QString empf, kontoE, blzE, bankE, ibanE, bicE;
    QString zahlpfl, kontoZ, blzZ, bankZ, ibanZ, bicZ;
    Money betrag;
    QString curr;
    QString vzweck;
    QString mandantId;
    QDate sepaDatum;
    qint64 idRe = 0;   // the invoice a debit came from; 0 when none
    QString ebene;     // level of that invoice: "V" federation, "M" club
    // The other party's address (payer of a debit, payee of a transfer); land as stored.
    QString strasse, plz, ort, land;
    bool marked = false;

    bool isOpen() const { return !lsDatum.isValid(); }
};

// The rows of the list as the user sees them (its order and filter), with their marks.
std::vector<TransferRow> TransferRowsOf(const RecordSet& list);

// Marks the rows written to a bank file as exported, by key, in the caller's transaction:
// LS_DATUM := `date` on each row, and on the invoice of each written debit (ID_RE, level V or M)
// LS_DATUM := `date` and LS_STATUS := "L". A row that another seat exported meanwhile (LS_DATUM
// set) stops it with qel::Error naming the row; the caller rolls back.
void MarkExported(db::Transaction& transaction, const std::vector<TransferRow>& written, const QDate& date);

// A debit made for an invoice that was cancelled ("S") or reset ("Z") since must not reach the
// bank: a reset invoice's charges are billed again, so the payer would be debited twice. Names
// such rows of `rows` (debits with an invoice, level V or M), read by key in the caller's
// transaction; empty when there is none.
QString DebitsOfVoidInvoices(db::Transaction& transaction, const std::vector<TransferRow>& rows);

// The question after a complete file, and what answering "Ja" does.
inline const QString MarkExportedQuestion =
    QStringLiteral("Bei verarbeiteten Überweisungssätzen das Ausführungsdatum eintragen?\n(verhindert nochmalige Verarbeitung)");

} // namespace qel
