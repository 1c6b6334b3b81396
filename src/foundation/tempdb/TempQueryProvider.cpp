/*
 * Gives a RecordSet the rows of a select on the temporary database and writes the set's edits back
 * to one base table. fetch() reads the whole result into memory through TADBs::readQuery.
 * applyUpdates() turns the set's change list into SQL statements on that table, finding each
 * stored row by its loaded values. It merges the change log only after every statement ran.
 */
#include "foundation/tempdb/TempQueryProvider.h"

#include "foundation/core/Error.h"
#include "foundation/tempdb/Sqlite.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempTypes.h"

#include <QSet>

namespace qel {

using tempdb::quotedName;
using tempdb::SqliteStatement;

TempQueryProvider::TempQueryProvider(TADBs& database, const QString& sql, const VarArray& params,
                                     const QString& baseTable)
    : m_database(database), m_sql(sql), m_params(params), m_baseTable(baseTable)
{
}

RecordData TempQueryProvider::fetch()
{
    return m_database.readQuery(m_sql, m_params);
}

void TempQueryProvider::applyUpdates(RecordSet& set)
{
    if (m_baseTable.isEmpty())
        throw Error(QStringLiteral("Die Änderungen können nicht gespeichert werden: keine Tabelle angegeben."));
    tempdb::checkedTableName(m_baseTable);

    // Only the set's fields that the table has are written and compared.
    QSet<QString> tableColumns;
    // tableFields throws when the base table no longer exists. Names are compared upper-cased, so
    // a set field "name" matches a column "NAME".
    for (const FieldDef& f : m_database.tableFields(m_baseTable))
        tableColumns.insert(f.name.toUpper());
    std::vector<int> columns;
    std::vector<int> keyColumns;
    for (int i = 0; i < set.fieldCount(); ++i) {
        if (!tableColumns.contains(set.field(i).name.toUpper()))
            continue;
        columns.push_back(i);
        if (!set.field(i).isBlob())
            keyColumns.push_back(i);
    }
    // When every shared column is a blob, all of them serve as the key.
    if (keyColumns.empty())
        keyColumns = columns;

    const QString table = quotedName(m_baseTable);
    // Appends one parameter per key column to params, so callers must push their own parameters
    // first. "is" lets NULL match NULL, and "limit 1" makes duplicate rows lose only one of them.
    const auto rowCondition = [&](const VarArray& original, VarArray& params) {
        QStringList terms;
        for (int i : keyColumns) {
            terms << quotedName(set.field(i).name) + QStringLiteral(" is ?");
            params.push_back(original.at(size_t(i)));
        }
        return QStringLiteral("rowid = (select rowid from %1 where %2 limit 1)")
            .arg(table, terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" and ")));
    };
    // A statement that must hit a row but changes none means the loaded values are gone from the
    // table, which aborts the whole update.
    const auto run = [&](const QString& sql, const VarArray& params, bool mustHit) {
        SqliteStatement statement(m_database.connection(), sql);
        statement.bind(params);
        statement.step();
        if (mustHit && m_database.connection().changes() == 0)
            throw Error(QStringLiteral("Der Datensatz wurde in der temporären Tabelle %1 nicht mehr gefunden.")
                            .arg(m_baseTable));
    };

    const std::vector<RecordSet::Change> changes = set.changes();
    tempdb::Savepoint savepoint(m_database.connection());
    // Deletions run before changes and insertions, so the lookup by old values cannot land on a
    // row that another change or insertion has just given those values.
    for (const auto& change : changes) {
        if (change.status != RecordSet::RowStatus::Deleted)
            continue;
        VarArray params;
        const QString where = rowCondition(change.original, params);
        run(QStringLiteral("delete from %1 where %2").arg(table, where), params, true);
    }
    for (const auto& change : changes) {
        if (change.status != RecordSet::RowStatus::Modified)
            continue;
        QStringList assignments;
        VarArray params;
        // Only changed columns are assigned. Their values precede the key values in params because
        // the set clause comes before the where clause: A=1,B="x" changed to B="y" binds "y", 1,
        // "x".
        for (int i : columns) {
            if (change.values.at(size_t(i)) == change.original.at(size_t(i)))
                continue;
            assignments << quotedName(set.field(i).name) + QStringLiteral(" = ?");
            params.push_back(change.values.at(size_t(i)));
        }
        if (assignments.isEmpty())
            continue;
        const QString where = rowCondition(change.original, params);
        run(QStringLiteral("update %1 set %2 where %3").arg(table, assignments.join(QStringLiteral(", ")), where),
            params, true);
    }
    // Insertions are not checked for a hit. They are skipped when the set shares no column with
    // the table.
    for (const auto& change : changes) {
        if (change.status != RecordSet::RowStatus::Inserted || columns.empty())
            continue;
        QStringList names;
        QStringList marks;
        VarArray params;
        for (int i : columns) {
            names << quotedName(set.field(i).name);
            marks << QStringLiteral("?");
            params.push_back(change.values.at(size_t(i)));
        }
        run(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params, false);
    }
    savepoint.release();
    // Reached only when no statement threw, so a failure keeps the set's change log for another
    // attempt.
    set.mergeChangeLog();
}

} // namespace qel
