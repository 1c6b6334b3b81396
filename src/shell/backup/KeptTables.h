#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; class Transaction; }

// A billing table that a restore of the main database keeps as it is, and the sequence its
// keys come from (none for tables keyed by other columns).
struct KeptTable {
    QString table;
    QString keyColumn;
    QString sequence;
};

// The billing tables in the order they are saved and written back: invoices, their
// positions, target charges, meters and readings, payments received, by edition, and the
// invoice numbers ever drawn.
QList<KeptTable> BillingTables(bool federation);

// Moves each table's sequence past the highest key in the table, so that new rows cannot
// take a key a kept row holds. Sequences only move forward. Table, column and sequence names
// come from BillingTables only.
void SetSequencesPastKeys(db::Transaction& transaction, const QList<KeptTable>& tables);

// A kept invoice whose recipient (the member, in the federation edition the club) the restored
// database does not hold.
struct OrphanedInvoice {
    QString renr;
    QDate date;
    int recipient = 0;
    Money total;
};

// The kept invoices of the edition whose recipient is missing in the database, by number.
QList<OrphanedInvoice> OrphanedKeptInvoices(db::Database& database, bool federation);
// Their lines for the protocol file: a heading and one line per invoice.
QStringList OrphanedInvoiceLines(const QList<OrphanedInvoice>& invoices, bool federation);
// The memo's line: how many there are and where they are listed.
QString OrphanedInvoicesNote(int count, bool federation);

// Where a restore keeps the billing tables meanwhile.
class KeptTableStore {
public:
    virtual ~KeptTableStore() = default;
    // Saves every row of the table (committed data, read in a transaction of its own).
    virtual void save(const QString& table) = 0;
    // Replaces all rows of the table by the saved ones, within the caller's transaction.
    virtual void load(const QString& table, db::Transaction& transaction) = 0;
    // Where the saved rows of a table lie, for messages.
    virtual QString location(const QString& table) const = 0;
};

} // namespace qel
