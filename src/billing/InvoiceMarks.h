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
