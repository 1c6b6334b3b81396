#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace qel {

namespace db { class Transaction; }
class AppContext;
class RecordSet;
class TADBs;

// Crosstabs: amounts of a query laid out with one column per cost type ("KA_" + key) or
// account ("KO_" + key) and one row per club or member, written into the temporary table
// TEMP and shown in the universal table window, where the user prints or exports them.
// Amounts stay exact (Money), never floating point.

// What a crosstab builder reports on the way (percent 0..100).
using CrosstabProgress = std::function<void(int percent)>;

struct CrosstabQueries {
    QString columns;  // the column keys, in the field `keyField`
    QString rows;     // one row per table row: ID_VE, VNR, NAME (+ VEREIN, or ID_MG, GARTEN, MNR, VORNAME)
    QString data;     // the row fields, `keyField` and BETRAG, ordered by the table rows
    QString keyField; // ID_KA (cost types) or another key (accounts)
    QString type;     // "R": the invoice number RENR is part of the row
    db::Params params; // bound to each of the three selects (they share their conditions)
};

// Builds TEMP from the three selects on the transaction's database. `federation`: rows are
// clubs (ID_VE, VEREIN); otherwise members (ID_MG, GARTEN, MNR, "NAME, VORNAME"). A data row
// sets (not adds) its amount in its row's column. Returns the messages of data rows whose
// table row is missing ("Fehler bei ID_VE: 12"); those rows are left out, the rest is built.
QStringList BuildCrosstab(db::Transaction& transaction, TADBs& temp, bool federation, const CrosstabQueries& queries,
                          const CrosstabProgress& progress = {});

// The member invoices of a club: one row per invoice with the member's address, plots
// ("12/a; 14") and their area, and one column per cost type occurring in the invoices, the
// amounts of its positions summed. `statuses` are the invoice status letters, `dateField`
// one of DRUCKDATUM, ZAHLZIEL, DATUM (anything else is refused), the period inclusive (an
// invalid date leaves that end open).
// Returns the messages of positions whose invoice row is missing.
QStringList BuildInvoiceCrosstab(db::Transaction& transaction, TADBs& temp, int idVe,
                                 const QStringList& statuses, const QString& dateField, const QDate& from,
                                 const QDate& to, const CrosstabProgress& progress = {});
// "'E','O'" as the callers write the status list: the letters, or qel::Error for anything
// that is not a list of quoted letters.
QStringList ParseStatusList(const QString& statuses);

// The main window's operations: build with the hourglass and the progress bar, show the
// messages of missing rows, show TEMP in the universal table window (the invoice crosstab
// also after a failure). Failures are shown; nothing is thrown.
void GetKreuztab(AppContext& context, const QString& sql_cols, const QString& sql_rows, const QString& sql_data,
                 const QString& spalte, const QString& typ);
// The same with bound values for the selects.
void GetKreuztab(AppContext& context, const CrosstabQueries& queries);
// The same; `clubRows`: the rows are clubs, else members.
void GetKreuztab(AppContext& context, const CrosstabQueries& queries, bool clubRows);
void GetKreuztab_RE(AppContext& context, const QString& status, const QString& datname, const QDate& dvon,
                    const QDate& dbis);

// Pivots `source` into `target`: the target keeps its first field, gets the row key field
// (type and size of the source's), one whole-number column "V" + column key ("V(None)" for
// an empty key; sorted, no duplicates) and "Total"; each source row adds its value to its
// row's column and to Total (an empty value on either side yields the other). The target is
// opened with one row per row key, in the order of first appearance.
void BuildPivot(const RecordSet& source, const QString& rowKeyField, const QString& columnKeyField,
                RecordSet& target, const QString& valueField);

// The main window's test entry "Crosstable": pivots the open target charges of all members
// (rows ID_MG, columns KONTO, values GBETRAG), then shows the query in the table editor.
void RunChargesCrosstable(AppContext& context);

} // namespace qel
