/*
 * Writes a RecordSet's change log into one database table with SQL statements inside a
 * transaction. readTableInfo reads the table's columns and primary key from the Firebird system
 * tables, makePlan maps the set's fields onto those columns, and Writer turns each logged change
 * into a delete, update or insert, converting database errors into ResolveError.
 * Resolver::writingOrder puts deletions first, then modifications, then insertions, each group in
 * log order. The Database overload of applyUpdates commits and merges the change log only after
 * every row was written, so an exception leaves the log as it was.
 */
#include "foundation/dataset/Resolver.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel {

namespace {

// Compared with FTYPE in readTableInfo to set each column's blob flag.
constexpr int BlobType = 261;  // RDB$FIELDS.RDB$FIELD_TYPE of a blob

// A field of the set that maps to a column of the table.
struct Mapped {
    int field;          // index in the set
    QString column;     // the table's column name
    // Only writable mapped fields are assigned, inserted or used to locate a row without key.
    bool writable;      // not readOnly, not computed
};

// The mapping of one table: its quoted name, the set's fields that map to its columns (in field
// order), and the key's positions among them.
struct Plan {
    QString table;  // quoted
    std::vector<Mapped> mapped;
    // Also empty when any primary-key column is not among the mapped fields, so a partial key is
    // never used.
    std::vector<size_t> key;  // indexes into mapped; empty: locate by all written fields
};

// A field with an origin table maps only to that table, by originColumn or else its own name; a
// field without origin maps by its name unless it is readOnly. Columns are matched
// case-insensitively through TableInfo::column.
Plan makePlan(const TableInfo& info, const RecordSet& set)
{
    Plan plan;
    plan.table = quotedIdentifier(info.name);
    for (int i = 0; i < set.fieldCount(); ++i) {
        const FieldDef& f = set.field(i);
        QString columnName;
        if (!f.originTable.isEmpty()) {
            if (f.originTable.compare(info.name, Qt::CaseInsensitive) != 0)
                continue;
            columnName = f.originColumn.isEmpty() ? f.name : f.originColumn;
        } else {
            if (f.readOnly)
                continue;  // an expression of a query: its name proves nothing
            columnName = f.name;
        }
        const TableInfo::Column* column = info.column(columnName);
        if (!column)
            continue;
        // Compares the table's own spelling of the column, so two fields naming it in different
        // case count as one.
        const bool taken = std::any_of(plan.mapped.begin(), plan.mapped.end(),
                                       [&](const Mapped& m) { return m.column == column->name; });
        if (taken)
            continue;  // the same column twice in the select: the first one counts
        plan.mapped.push_back(Mapped{i, column->name, !f.readOnly && !column->computed});
    }
    // Example: key (ID, POS) with only ID mapped leaves the key empty, and rows are then located
    // by all written fields.
    for (const QString& keyColumn : info.primaryKey) {
        const auto it = std::find_if(plan.mapped.begin(), plan.mapped.end(),
                                     [&](const Mapped& m) { return m.column == keyColumn; });
        if (it == plan.mapped.end()) {
            plan.key.clear();
            break;
        }
        plan.key.push_back(size_t(it - plan.mapped.begin()));
    }
    return plan;
}

// Holds the plan built once for one table and set; write() is called once per logged change, in
// the order the caller chooses.
class Writer {
public:
    Writer(db::Transaction& transaction, const TableInfo& info, const RecordSet& set)
        : m_transaction(transaction), m_info(info), m_set(set), m_plan(makePlan(info, set)) {}

    void write(const RecordSet::Change& change)
    {
        // A ResolveError raised inside passes through unchanged; database errors become a Conflict
        // (lock conflict) or Failed refusal carrying the database's message. Other exceptions,
        // such as the Error of requireLocatable, propagate as they are.
        try {
            switch (change.status) {
            case RecordSet::RowStatus::Deleted: remove(change); break;
            case RecordSet::RowStatus::Modified: update(change); break;
            case RecordSet::RowStatus::Inserted: insert(change); break;
            case RecordSet::RowStatus::Unchanged: break;
            }
        } catch (const ResolveError&) {
            throw;
        } catch (const DbError& e) {
            if (e.isConflict())
                throw refused(QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet.\n"
                                             "Die Änderungen wurden nicht gespeichert; bitte speichern Sie in einem "
                                             "Augenblick noch einmal."),
                              ResolveError::Kind::Conflict, change);
            throw refused(QStringLiteral("Der Datensatz konnte nicht gespeichert werden:\n") + e.message(),
                          ResolveError::Kind::Failed, change);
        }
    }

private:
    // The where clause that finds the original row: by the key, and by the original values of
    // the fields compared (a row changed meanwhile is not found).
    void locate(const RecordSet::Change& change, const std::vector<size_t>& compared, QStringList& conditions,
                db::Params& params) const
    {
        // Key columns compare with "=" against the original key values; other compared columns use
        // "is not distinct from", so an original null matches a null column. Key columns are
        // skipped in the second loop so they are not checked twice. Parameters are appended after
        // any already in `params`, matching the placeholder order.
        for (size_t k : m_plan.key) {
            conditions << quotedIdentifier(m_plan.mapped[k].column) + QStringLiteral(" = ?");
            params.push_back(change.original[size_t(m_plan.mapped[k].field)]);
        }
        for (size_t m : compared) {
            if (std::find(m_plan.key.begin(), m_plan.key.end(), m) != m_plan.key.end())
                continue;
            conditions << quotedIdentifier(m_plan.mapped[m].column) + QStringLiteral(" is not distinct from ?");
            params.push_back(change.original[size_t(m_plan.mapped[m].field)]);
        }
    }

    // Every written field: memo and blob columns too, so that an edit of a remark another seat
    // changed meanwhile is a conflict rather than a silent overwrite.
    std::vector<size_t> written() const
    {
        std::vector<size_t> result;
        for (size_t m = 0; m < m_plan.mapped.size(); ++m)
            if (m_plan.mapped[m].writable)
                result.push_back(m);
        return result;
    }

    QString whereClause(const QStringList& conditions) const
    {
        // Firebird's "rows 1" limits the delete or update to one row: deleting one of two
        // identical rows of a table without key removes just one.
        QString sql = QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        if (m_plan.key.empty())
            sql += QStringLiteral(" rows 1");  // identical rows of a table without key: one of them
        return sql;
    }

    // Zero affected rows means no row still has the original values of the compared columns: it
    // was changed or deleted since it was read.
    void expectOne(db::Statement& statement, const RecordSet::Change& change) const
    {
        if (statement.rowsAffected() == 1)
            return;
        // Saving again cannot help: the row as read here is gone. The user has to see the other
        // seat's state first.
        throw refused(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert oder "
                                     "gelöscht.\nDie Änderungen wurden nicht gespeichert. Bitte verwerfen Sie sie, "
                                     "öffnen Sie den Datensatz neu und geben Sie Ihre Änderung dort noch einmal ein."),
                      ResolveError::Kind::Stale, change);
    }

    // The user reads plain words; which table and row it was goes to the log and the error's
    // detail, for whoever has to find out later.
    ResolveError refused(const QString& message, ResolveError::Kind kind, const RecordSet::Change& change) const
    {
        const QString detail = m_info.name + QLatin1Char(' ') + describe(change);
        qWarning("Nicht gespeichert: %s: %s", qUtf8Printable(detail), qUtf8Printable(message));
        return ResolveError(message, kind, change.id, detail);
    }

    // Without key and without a writable field the where clause would have no condition and could
    // hit any row.
    void requireLocatable() const
    {
        if (m_plan.key.empty() && written().empty())
            throw Error(QStringLiteral("Die Datensätze der Tabelle %1 können nicht eindeutig gefunden werden.")
                            .arg(m_info.name));
    }

    void remove(const RecordSet::Change& change)
    {
        requireLocatable();
        QStringList conditions;
        db::Params params;
        locate(change, written(), conditions, params);
        db::Statement statement(m_transaction, QStringLiteral("delete from ") + m_plan.table + whereClause(conditions));
        statement.execute(params);
        expectOne(statement, change);
    }

    void update(const RecordSet::Change& change)
    {
        // Only writable fields whose value differs from the original are set. With a key, only
        // those fields' originals are checked besides the key, so another seat's change to a
        // different column is no conflict; without a key, all written fields locate the row.
        // Example: key ID=5, NAME changed from "A" to "B": set NAME = ? where ID = ? and NAME is
        // not distinct from ?, with parameters B, 5, A.
        std::vector<size_t> changed;
        for (size_t m = 0; m < m_plan.mapped.size(); ++m) {
            const size_t f = size_t(m_plan.mapped[m].field);
            if (m_plan.mapped[m].writable && change.values[f] != change.original[f])
                changed.push_back(m);
        }
        // No statement is run; the row is still merged with the rest after the commit.
        if (changed.empty())
            return;  // only fields that are not written here changed
        requireLocatable();
        QStringList assignments;
        db::Params params;
        for (size_t m : changed) {
            assignments << quotedIdentifier(m_plan.mapped[m].column) + QStringLiteral(" = ?");
            params.push_back(change.values[size_t(m_plan.mapped[m].field)]);
        }
        const std::vector<size_t> compared = m_plan.key.empty() ? written() : changed;
        QStringList conditions;
        locate(change, compared, conditions, params);
        db::Statement statement(m_transaction, QStringLiteral("update ") + m_plan.table + QStringLiteral(" set ")
                                                   + assignments.join(QStringLiteral(", ")) + whereClause(conditions));
        statement.execute(params);
        expectOne(statement, change);
    }

    // Empty values are left out so the table's defaults fill those columns; with none left the row
    // is inserted with "default values". No row count is checked and no where clause is needed.
    void insert(const RecordSet::Change& change)
    {
        QStringList columns;
        db::Params params;
        for (const Mapped& m : m_plan.mapped) {
            const Value& v = change.values[size_t(m.field)];
            if (m.writable && !v.isEmpty()) {
                columns << quotedIdentifier(m.column);
                params.push_back(v);
            }
        }
        QString sql = QStringLiteral("insert into ") + m_plan.table;
        if (columns.isEmpty()) {
            sql += QStringLiteral(" default values");
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                 + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        db::Statement(m_transaction, sql).execute(params);
    }

    // "(ID_MG=5)" by the key, else by the first few written fields.
    QString describe(const RecordSet::Change& change) const
    {
        // An inserted row has no original values, so its current ones identify it.
        const VarArray& values = change.status == RecordSet::RowStatus::Inserted ? change.values : change.original;
        QStringList parts;
        if (!m_plan.key.empty()) {
            for (size_t k : m_plan.key)
                parts << m_plan.mapped[k].column + QLatin1Char('=') + values[size_t(m_plan.mapped[k].field)].toString();
        } else {
            for (size_t m : written()) {
                parts << m_plan.mapped[m].column + QLatin1Char('=') + values[size_t(m_plan.mapped[m].field)].toString();
                // Without a key at most three written fields are listed.
                if (parts.size() == 3)
                    break;
            }
        }
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    db::Transaction& m_transaction;
    const TableInfo& m_info;
    const RecordSet& m_set;
    Plan m_plan;
};

} // namespace

const TableInfo::Column* TableInfo::column(const QString& name) const
{
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString quotedIdentifier(const QString& name)
{
    // Embedded quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

TableInfo readTableInfo(db::Transaction& transaction, const QString& table)
{
    TableInfo info;
    // The name is tried as given (trimmed), then upper-cased, since unquoted identifiers are
    // stored upper-case in the system tables: "kunde" tries "kunde", then "KUNDE". The spelling
    // found becomes info.name for the key query and quoting.
    for (const QString& candidate : {table.trimmed(), table.trimmed().toUpper()}) {
        db::Statement statement(transaction, QStringLiteral(
            "select trim(rf.RDB$FIELD_NAME) as NAME, "
            "iif(f.RDB$COMPUTED_BLR is null, 0, 1) as COMPUTED, f.RDB$FIELD_TYPE as FTYPE "
            "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION"));
        db::ResultSet rows = statement.open({candidate});
        while (rows.next())
            info.columns.push_back(TableInfo::Column{rows.value(0).toString(), rows.value(1).toInt() != 0,
                                                     rows.value(2).toInt() == BlobType});
        if (!info.columns.empty()) {
            info.name = candidate;
            break;
        }
    }
    if (info.columns.empty())
        throw Error(QStringLiteral("Die Tabelle %1 ist in der Datenbank nicht vorhanden.").arg(table));

    // A table without primary key constraint gets an empty primaryKey, and its plan locates rows
    // by written fields.
    db::Statement key(transaction, QStringLiteral(
        "select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
        "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
        "where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "order by s.RDB$FIELD_POSITION"));
    db::ResultSet rows = key.open({info.name});
    while (rows.next())
        info.primaryKey << rows.value(0).toString();
    return info;
}

// The first partition moves deletions to the front keeping their order; the second puts
// modifications before insertions among the rest. Example: log [I1, M2, D3, M4] becomes [D3, M2,
// M4, I1].
std::vector<RecordSet::Change> Resolver::writingOrder(const RecordSet& set)
{
    std::vector<RecordSet::Change> changes = set.changes();
    std::stable_partition(changes.begin(), changes.end(),
                          [](const RecordSet::Change& c) { return c.status == RecordSet::RowStatus::Deleted; });
    const auto changed = std::find_if(changes.begin(), changes.end(), [](const RecordSet::Change& c) {
        return c.status != RecordSet::RowStatus::Deleted;
    });
    std::stable_partition(changed, changes.end(),
                          [](const RecordSet::Change& c) { return c.status == RecordSet::RowStatus::Modified; });
    return changes;
}

// `info` is declared before `writer` so it is built first: the Writer keeps a reference to it, and
// reordering the members would hand it an unbuilt TableInfo.
struct RowWriter::Impl {
    Impl(db::Transaction& transaction, const QString& table, const RecordSet& set)
        : info(readTableInfo(transaction, table)), writer(transaction, info, set) {}
    TableInfo info;
    Writer writer;
};

RowWriter::RowWriter(db::Transaction& transaction, const QString& table, const RecordSet& set)
    : m_impl(std::make_unique<Impl>(transaction, table, set))
{
}

RowWriter::~RowWriter() = default;

void RowWriter::write(const RecordSet::Change& change)
{
    m_impl->writer.write(change);
}

// Neither commits nor merges: the caller owns the transaction and decides both. Without changes
// the table is not even looked up.
void Resolver::applyUpdates(db::Transaction& transaction, const QString& table, RecordSet& set)
{
    if (!set.hasChanges())
        return;
    RowWriter writer(transaction, table, set);
    for (const RecordSet::Change& change : writingOrder(set))
        writer.write(change);
}

// Merging comes only after a successful commit; an exception from any write or the commit skips it
// and keeps the log for another try.
void Resolver::applyUpdates(db::Database& database, const QString& table, RecordSet& set)
{
    if (!set.hasChanges())
        return;
    db::Transaction transaction(database);
    applyUpdates(transaction, table, set);
    transaction.commit();
    set.mergeChangeLog();
}

} // namespace qel
