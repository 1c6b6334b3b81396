#pragma once

#include "exchange/takeover/SourceRow.h"
#include "foundation/db/Statement.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace qel::exchange {

class TakeoverContext;

// How a step sends the rows of its source select.
struct RowSending {
    // Counting steps show source rows, rows written and errors and end with the summary line.
    bool counting = false;
    QString summaryLabel = QStringLiteral("WUP-Sätze: ");
    // Moves the progress with the rows without counters.
    bool progressOnly = false;
    // The statement's arguments from a row; throws ConversionError for a value it cannot use.
    std::function<db::Params(const SourceRow&)> arguments;
    // The memo line of a row in place of its statement.
    std::function<QString(const SourceRow&)> shown;
    // A row left out without a line (true: not sent).
    std::function<bool(const SourceRow&)> leaveOut;
    // After a row was written, with the statement's result row.
    std::function<void(const SourceRow&, const VarArray&)> written;
};

// Sends each row of `rows` through `sql` (prepared once), each under its own savepoint; a row
// that cannot be read or converted, or that the database refuses, is listed and the step goes
// on. Between rows window messages run and "Abbruch " ends the step.
void SendRows(TakeoverContext& context, const RecordData& rows, const QString& sql, const RowSending& sending);

// Lists each row of the source table `table` that could not be read as a conversion failure of
// `sql`. For steps whose select filters or groups the table: there such a row, all empty but
// the reason, would be matched by nothing and left out without a word.
void ListUnreadableRows(TakeoverContext& context, const QString& table, const QString& sql);

// A `written` step that keeps the key each written row's statement returned.
std::function<void(const SourceRow&, const VarArray&)> CollectKeys(QSet<qint64>& keys);

// The keys `candidates` selects (one key column) that are not among `written`: rows of the
// target that the source did not name and that may go.
QList<qint64> KeysNotWritten(TakeoverContext& context, const QString& candidates, const QSet<qint64>& written);

// "execute procedure NAME(?, ?, ...)" with `count` markers.
QString ProcedureCall(const QString& procedure, int count);

} // namespace qel::exchange
