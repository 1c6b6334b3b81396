/*
 * Finds the inactive indices of the tables whose names start with T_ and reactivates them one at a
 * time. InactiveIndices returns them in an order in which foreign-key indices come last.
 * ActivateInactiveIndices alters each index in its own transaction, records and shows every
 * failure, and reports progress in percent. CopyInactiveIndices copies the full matching system
 * rows into the temporary table TEMP.
 */
#include "shell/tools/IndexTools.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

// A name as the system tables hold it, as an identifier in SQL text.
QString quotedIdentifier(const QString& name)
{
    // Inner quotes are doubled: a"b becomes "a""b". Quoting keeps the exact spelling the system
    // table holds.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString InactiveIndicesSql()
{
    // Selects every column, for the copy into the temporary table; it is sorted only by table and
    // index.
    return QStringLiteral("select * from RDB$INDICES where (RDB$RELATION_NAME starting with 'T_') "
                          "and (RDB$INDEX_INACTIVE > 0) order by RDB$RELATION_NAME, RDB$INDEX_NAME");
}

std::vector<InactiveIndex> InactiveIndices(db::Database& database)
{
    std::vector<InactiveIndex> result;
    // The inner block closes the statement and its rows before the read-only transaction commits.
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    {
        db::Statement statement(transaction, QStringLiteral(
            "select trim(RDB$INDEX_NAME), trim(RDB$RELATION_NAME) from RDB$INDICES "
            "where (RDB$RELATION_NAME starting with 'T_') and (RDB$INDEX_INACTIVE > 0) "
            // A foreign key's index can come back only after the key it refers to.
            "order by iif(RDB$FOREIGN_KEY is null, 0, 1), RDB$RELATION_NAME, RDB$INDEX_NAME"));
        db::ResultSet rows = statement.open();
        // Trimmed because the system tables pad names with blanks.
        while (rows.next())
            result.push_back({rows.value(0).toString(), rows.value(1).toString()});
    }
    transaction.commit();
    return result;
}

IndexActivation ActivateInactiveIndices(db::Database& database, const std::function<void(int)>& progress)
{
    IndexActivation result;
    const std::vector<InactiveIndex> indices = InactiveIndices(database);
    int done = 0;
    for (const InactiveIndex& index : indices) {
        try {
            // Each index gets its own transaction, so one failure does not undo indices already
            // activated.
            db::Transaction transaction(database);
            db::Statement(transaction, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(quotedIdentifier(index.index))).execute();
            transaction.commit();
            result.activated << index.index;
        } catch (const Error&) {
            // The failure is noted and shown, and the loop goes on with the next index.
            result.failed << index.index;
            prompter().error(QStringLiteral("Index kann nicht aktiviert werden: %1 von Tabelle: %2").arg(index.index, index.table));
        }
        ++done;
        if (progress)
            progress(int(done * 100 / int(indices.size())));
    }
    // Progress is reset to 0 at the end, including when there was nothing to activate.
    if (progress)
        progress(0);
    return result;
}

void CopyInactiveIndices(db::Database& database, TADBs& temp)
{
    temp.CreateIBSQLResult(database, QStringLiteral("TEMP"), InactiveIndicesSql());
}

} // namespace qel
