/*
 * Sends the rows of a source select through one prepared statement and provides the helpers that
 * steps combine with it. SendRows walks the rows in order, lists unreadable ones, skips those that
 * leaveOut rejects, builds arguments through the RowSending callbacks and hands each row to
 * TakeoverContext::send, counting and moving progress as its flags ask. CollectKeys and
 * KeysNotWritten work as a pair: keys gathered from written rows are later compared with a
 * candidate select to find target rows the source did not name.
 */
#include "exchange/takeover/TakeoverRows.h"

#include "exchange/takeover/TakeoverContext.h"

#include "foundation/db/ResultSet.h"

namespace qel::exchange {

QString ProcedureCall(const QString& procedure, int count)
{
    // A count of 3 gives "execute procedure P(?, ?, ?)"; a count of 0 gives empty parentheses.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("execute procedure %1(%2)").arg(procedure, marks.join(QStringLiteral(", ")));
}

std::function<void(const SourceRow&, const VarArray&)> CollectKeys(QSet<qint64>& keys)
{
    // The set is captured by reference and must outlive the returned function; an empty result row
    // adds nothing, otherwise its first column is kept.
    return [&keys](const SourceRow&, const VarArray& result) {
        if (!result.empty())
            keys.insert(result.front().toInt64());
    };
}

QList<qint64> KeysNotWritten(TakeoverContext& context, const QString& candidates, const QSet<qint64>& written)
{
    QList<qint64> absent;
    db::Statement statement(context.transaction(), candidates);
    db::ResultSet found = statement.open();
    while (found.next()) {
        // Only the first column is read; a key that the select repeats is listed once per
        // occurrence.
        if (!written.contains(found.value(0).toInt64()))
            absent << found.value(0).toInt64();
    }
    return absent;
}

void ListUnreadableRows(TakeoverContext& context, const QString& table, const QString& sql)
{
    // The table's name comes from the step's code, never from the source.
    const RecordData unreadable = context.select(
        {table}, QStringLiteral("select %1 from %2 where %1 is not null").arg(kReadFailureColumn, table));
    // Each row holds only the failure column and is non-null by the where clause, so every row
    // gets a conversion failure line.
    for (size_t i = 0; i < unreadable.rows.size(); ++i)
        context.conversionFailed(sql, SourceRow(unreadable, i).readFailure());
}

namespace {

// How a cut text names its row: its memo line, else the step, the row and the numbers it has.
QString rowName(const TakeoverContext& context, const SourceRow& row, int number, const RowSending& sending)
{
    // With no shown callback the name reads e.g. "S, Satz 3 (VNR 12, MNR 40)"; columns that are
    // missing or blank are left out.
    if (sending.shown)
        return sending.shown(row);
    QStringList numbers;
    for (const char* column : {"VNR", "MNR", "GARTEN", "ATT", "VPNR", "FLURSTNR", "ZNUMMER", "RENR", "KONTO", "BELEG"}) {
        const QString value = row.display(QString::fromLatin1(column)).trimmed();
        if (!value.isEmpty())
            numbers << QString::fromLatin1(column) + QLatin1Char(' ') + value;
    }
    const QString name = QStringLiteral("%1, Satz %2").arg(context.step()).arg(number);
    return numbers.isEmpty() ? name : name + QStringLiteral(" (") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

void SendRows(TakeoverContext& context, const RecordData& rows, const QString& sql, const RowSending& sending)
{
    const int total = int(rows.rows.size());
    if (sending.counting)
        context.startCounting(total);
    db::Statement statement(context.transaction(), sql);
    for (int i = 0; i < total; ++i) {
        // Cancel is checked before each row, so "Abbruch " stops the step before the next row is
        // handled.
        context.checkCancel();
        const SourceRow row(rows, size_t(i));
        const QString unreadable = row.readFailure();
        // A row that failed to read is listed and is not passed to leaveOut or arguments.
        if (!unreadable.isEmpty()) {
            context.conversionFailed(sql, unreadable);
        } else if (!sending.leaveOut || !sending.leaveOut(row)) {
            std::optional<db::Params> params;
            try {
                // arguments is called for every row that is not left out, so it must be set; a
                // ConversionError lists the row with its 1-based number, and nothing is sent.
                params = sending.arguments(row);
            } catch (const ConversionError& failure) {
                context.conversionFailed(sql, QStringLiteral("Satz %1: %2").arg(i + 1).arg(failure.message()));
            }
            if (params) {
                // The memo line comes from shown when it is set, and the cut name from rowName, so
                // the who passed to send is never empty here.
                if (const std::optional<VarArray> result = context.send(statement, *params, sending.shown ? sending.shown(row) : QString(),
                                                                        rowName(context, row, i + 1, sending))) {
                    if (sending.counting)
                        context.rowWritten();
                    if (sending.written)
                        sending.written(row, *result);
                }
            }
        }
        // rowDone runs for every row, whether written, refused, left out or unreadable, so the
        // progress reaches the total; progressOnly applies only when counting is off.
        if (sending.counting)
            context.rowDone();
        else if (sending.progressOnly)
            context.progress(i + 1, total);
        context.afterRow(i + 1);
    }
    // A counting step ends with the summary, which also clears the progress; progressOnly clears
    // the progress directly.
    if (sending.counting)
        context.summary(sending.summaryLabel);
    else if (sending.progressOnly)
        context.progress(0, 0);
}

} // namespace qel::exchange
