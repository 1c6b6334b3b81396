#include "shell/tools/TableAccess.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

QStringList AccessibleTables(db::Database& database)
{
    QStringList tables;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    {
        db::Statement statement(transaction, QStringLiteral(
            "SELECT trim(RDB$RELATION_NAME) as TABELLE, RDB$RELATION_ID as ID FROM RDB$RELATIONS "
            "WHERE (RDB$SYSTEM_FLAG = 0) and (RDB$RELATION_NAME starting with 'T_') "
            "and (RDB$VIEW_BLR is null) order by RDB$RELATION_NAME"));
        db::ResultSet rows = statement.open();
        while (rows.next()) {
            const QString name = rows.value(0).toString();
            if (name != QLatin1String("T_LOGGING"))
                tables << name;
        }
    }
    transaction.commit();
    return tables;
}

QString TableAccessSql(db::Database& database, const QString& table)
{
    // Only a table the database lists reaches the statement, and as a quoted name.
    if (!AccessibleTables(database).contains(table))
        throw Error(QStringLiteral("Tabelle %1 nicht gefunden").arg(table));
    return QStringLiteral("select * from \"%1\"").arg(table);
}

QString TableAccessModule(const QString& table)
{
    return QStringLiteral("TACCESS_") + table;
}

} // namespace qel
