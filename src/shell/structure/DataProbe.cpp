#include "shell/structure/DataProbe.h"

#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "shell/structure/DdlWriter.h"

namespace qel::structure {

bool DatabaseProbe::anyRow(const QString& sql)
{
    db::Transaction tx(m_database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(tx, sql);
    db::ResultSet rows = statement.open();
    const bool found = rows.next();
    rows.close();
    tx.commit();
    return found;
}

bool DatabaseProbe::hasRows(const QString& table)
{
    return anyRow(QStringLiteral("select first 1 1 from %1").arg(DdlWriter::quoted(table)));
}

bool DatabaseProbe::hasNulls(const QString& table, const QString& column)
{
    return anyRow(QStringLiteral("select first 1 1 from %1 where %2 is null")
                      .arg(DdlWriter::quoted(table), DdlWriter::quoted(column)));
}

} // namespace qel::structure
