#pragma once

#include "billing/InvoiceLevel.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qel {

namespace db { class Transaction; }

// Changes of the invoice list to several invoices at once, each in the caller's transaction.
// The column names come from here; every value is bound.
namespace InvoiceEdits {

// ZAHLZIEL of the invoices.
void setDueDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QDate& date);
// DATUM of the invoices.
void setInvoiceDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QDate& date);
// ABR_JAHR of the invoices (at most 10 characters; a longer text is refused with a message).
void setBillingYearText(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QString& text);
// DRUCKDATUM emptied.
void clearPrintDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids);
// SUMME, OSUMME and the paid state recomputed.
void recomputeTotals(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids);
// Payment kind (ZA) and mode (ZM) of the open invoices taken from their payer (member or club).
void syncPaymentKindWithPayer(db::Transaction& t, InvoiceLevel level);

// A new invoice entered by hand: a fresh key, state E, dated today, from `sender` (member
// level: the club; club level: always 1). Returns the key.
qint64 createManualInvoice(db::Transaction& t, InvoiceLevel level, int sender, const QDate& today);

// Moves a position one place up (-1) or down (1) in one statement; the charges behind the
// two positions follow. The first position up or the last down changes nothing.
void shiftPosition(db::Transaction& t, InvoiceLevel level, qint64 idRe, int pos, int direction);
// Removes the open part of the fee of reminder 1 or 2; the totals follow.
void removeReminderFee(db::Transaction& t, InvoiceLevel level, qint64 idRe, int reminder);
// The number for a new position: the highest of the invoice plus 1 (1 for the first).
int nextPositionNumber(db::Transaction& t, InvoiceLevel level, qint64 idRe);

} // namespace InvoiceEdits

} // namespace qel
