/*
 * Wraps the database layer in one-call helpers. Each one shows a wait cursor, opens a transaction
 * on the given connection, prepares and runs or reads the statement, and commits. The reading
 * helpers end the statement and its result set in an inner block before the commit. GetIBSQLResult
 * and GetIBSQLResults first turn the double quotes of their SQL text into single ones.
 */
#include "foundation/sql/SqlHelpers.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

namespace {

// Every double quote is replaced, so "abc" written by the code becomes the literal 'abc'.
QString withSingleQuotes(QString sql)
{
    return sql.replace(QLatin1Char('"'), QLatin1Char('\''));
}

} // namespace

bool ExecuteIBSQL(db::Database& database, const QString& sql, const db::Params& params)
{
    // An empty text returns before any cursor or transaction exists.
    if (sql.trimmed().isEmpty())
        return false;
    WaitCursor wait;
    db::Transaction transaction(database);
    db::Statement(transaction, sql).execute(params);
    try {
        // A failing commit is rolled back and reported as false.
        transaction.commit();
    } catch (const DbError&) {
        transaction.rollback();
        return false;
    }
    return true;
}

Value GetIBSQLResult(db::Database& database, const QString& column, const QString& sql, const db::Params& params)
{
    const QString text = withSingleQuotes(sql);
    if (text.trimmed().isEmpty())
        return {};
    WaitCursor wait;
    db::Transaction transaction(database);
    Value result;
    {
        db::Statement statement(transaction, text);
        db::ResultSet rows = statement.open(params);
        if (rows.next())
            result = rows.value(column);
    }
    transaction.commit();
    return result;
}

bool GetIBSQLResults(db::Database& database, const QString& columns, const QString& sql, VarArray& result,
                     const db::Params& params)
{
    // "A, B ,C" loses its blanks and splits into A, B and C; this order is the order of the values
    // in the result.
    const QStringList names = QString(columns).remove(QLatin1Char(' ')).split(QLatin1Char(','));
    result.clear();
    const QString text = withSingleQuotes(sql);
    if (text.trimmed().isEmpty())
        return false;

    VarArray row;
    bool ambiguous = false;
    bool found = false;
    {
        WaitCursor wait;
        db::Transaction transaction(database);
        {
            db::Statement statement(transaction, text);
            db::ResultSet rows = statement.open(params);
            if (rows.next()) {
                found = true;
                for (const QString& name : names)
                    row.push_back(rows.value(name));
                // Fetching a second row is how more than one row is detected; its values are never
                // read.
                ambiguous = rows.next();
            }
        }
        transaction.commit();
    }
    // The message appears only after the wait cursor and the transaction are gone.
    if (ambiguous) {
        prompter().error(QStringLiteral("Abfrage mehrdeutig!"));
        return false;
    }
    if (!found)
        return false;
    result = std::move(row);
    return true;
}

void FillListFromSQL(db::Database& database, const QString& sql, const QString& column, QList<ListEntry>& list,
                     const QString& keyColumn, const db::Params& params)
{
    list.clear();
    if (sql.trimmed().isEmpty() || column.isEmpty())
        return;
    WaitCursor wait;
    try {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        {
            db::Statement statement(transaction, sql);
            db::ResultSet rows = statement.open(params);
            while (rows.next()) {
                // Without a key column every entry keeps key 0.
                ListEntry entry{rows.value(column).toString(), 0};
                if (!keyColumn.isEmpty())
                    entry.key = rows.value(keyColumn).toInt64();
                list.append(entry);
            }
        }
        transaction.commit();
    } catch (const Error&) {
        // A list that cannot be read completely shows what could be read.
    }
}

} // namespace qel
