#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/sql/BoundSelect.h"

#include <QDate>

#include <QList>
#include <QString>

namespace qel {

namespace db { class Transaction; }

// What a marking command of the invoice list marks.
enum class InvoiceMarking {
    NotPrinted,            // "Nicht gedruckte Rechnungen markieren", "bisher nicht gedruckte Rechnungen"
    NotPrintedWithEmail,   // "bisher nicht gedruckte Rechnungen mit E-Mail-Adresse"
    WithEmail,             // "Rechnungen mit bekannter E-Mail-Adresse"
    WithoutEmail,          // "Rechnungen ohne bekannter E-Mail-Adresse"
    DebitYearly,           // "Lastschrift - jährlich "
    DebitHalfYearly,       // "Lastschrift - halbjährlich"
    DebitAll,              // "Alle Lastschriften (J+H)"
    Transfer,              // "Überweisung"
    Cash,                  // "Barzahlung"
    NoPaymentKind,         // "keine ZA angegeben"
};

// Marked invoices a reminder should not ask for without the user's word: not yet due at the
// reminder date, or collected by direct debit already (payment kind "L" with a debit row that a
// SEPA file carried). An invoice that is both counts as collected.
struct ReminderDoubts {
    QList<qint64> notDue;
    QList<qint64> collected;
    bool empty() const { return notDue.isEmpty() && collected.isEmpty(); }
    QList<qint64> all() const { return notDue + collected; }
    // "n Rechnungen sind noch nicht fällig, m wurden per Lastschrift eingezogen. Trotzdem <verb>?"
    QString question(const QString& verb) const;
};

// What marking for reminder level `stage` tells the user: how many invoices it marked, and when
// none, which invoices that level takes.
QString ReminderMarkingSummary(int stage, qint64 count);

// The marks of the invoice list are the user's own (table T_RE_MARK): one user's marking never
// changes another user's marks. A marking command replaces the user's marks of the level with
// the invoices it selects, in a few set-based statements whatever the number of invoices.
class InvoiceMarks {
public:
    InvoiceMarks(InvoiceLevel level, QString user);

    // Replaces the user's marks with the invoices the command selects; the number marked.
    qint64 mark(db::Transaction& transaction, InvoiceMarking marking) const;
    // Replaces the user's marks with the invoices due for reminder level `stage` at `date`
    // (P_GET_TAB_MAHNUNG_VE of the club `club`, 0: all clubs; P_GET_TAB_MAHNUNG_VB of the
    // federation), restricted to the rows of `within` (a select with the column ID_RE) when
    // given; the number marked.
    qint64 markDue(db::Transaction& transaction, int stage, const QDate& date, int club,
                   const BoundSelect* within) const;
    // The user's marked invoices a reminder dated `date` should ask about.
    ReminderDoubts reminderDoubts(db::Transaction& transaction, const QDate& date) const;
    // Takes these invoices out of the user's marks.
    void unmark(db::Transaction& transaction, const QList<qint64>& invoiceIds) const;
    // Replaces the user's marks with these invoices (the grid's own marks).
    void store(db::Transaction& transaction, const QList<qint64>& invoiceIds) const;
    void clear(db::Transaction& transaction) const;
    // The user's marked invoices in key order.
    QList<qint64> marked(db::Transaction& transaction) const;

    // The level's code in the mark table ('VE' or 'VB').
    QString levelCode() const;

private:
    InvoiceLevel m_level;
    QString m_user;
};

} // namespace qel
