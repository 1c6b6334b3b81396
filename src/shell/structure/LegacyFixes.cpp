#include "shell/structure/LegacyFixes.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel::structure {

LegacyFixResult FixLessorFeeColumnType(db::Database& main)
{
    const QString table = QStringLiteral("T_VERPACHT");
    const QString column = QStringLiteral("BGEBUEHR");
    const QString domain = QStringLiteral("D_FLOAT");
    try {
        const Value source = GetIBSQLResult(main, QStringLiteral("SRC"),
            QStringLiteral("select trim(RDB$FIELD_SOURCE) as SRC from RDB$RELATION_FIELDS "
                           "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
            {table, column});
        if (source.isEmpty())
            return {LegacyFixOutcome::NotNeeded, QStringLiteral("Spalte %1.%2 gibt es nicht.").arg(table, column)};
        if (source.toString() == domain)
            return {LegacyFixOutcome::NotNeeded, QStringLiteral("Spalte %1.%2 hat schon die Domäne %3.").arg(table, column, domain)};
        const Value domainRows = GetIBSQLResult(main, QStringLiteral("N"),
            QStringLiteral("select count(*) as N from RDB$FIELDS where RDB$FIELD_NAME = ?"), {domain});
        if (domainRows.toInt() == 0)
            return {LegacyFixOutcome::NotNeeded, QStringLiteral("Domäne %1 gibt es nicht.").arg(domain)};
        if (!ExecuteIBSQL(main, QStringLiteral("ALTER TABLE T_VERPACHT ALTER COLUMN BGEBUEHR TYPE D_FLOAT")))
            return {LegacyFixOutcome::Failed, QStringLiteral("Die Änderung der Spalte %1.%2 wurde nicht übernommen.").arg(table, column)};
        return {LegacyFixOutcome::Applied, QStringLiteral("Spalte %1.%2 hat jetzt die Domäne %3.").arg(table, column, domain)};
    } catch (const Error& e) {
        return {LegacyFixOutcome::Failed, e.message()};
    }
}

} // namespace qel::structure
