/*
 * Reads selects from a Firebird connection into RecordData, either as value rows (readQuery) or as
 * packed rows built straight from each fetched message (readListQuery through PackedRowSink).
 * SqlProvider feeds a RecordSet with the packed form: it keeps SQL and parameters, finds the base
 * table from the column origins at each fetch, marks key fields, and wraps the select as a derived
 * table to reread one row or read deferred blobs by key. The free functions fill or create sets,
 * reload one row, and write pending changes; ApplyCDSUpdates turns the errors it catches into a
 * prompter message and a false result.
 */
#include "foundation/dataset/ClientDataSet.h"

#include "foundation/app/UnitOfWork.h"

#include "foundation/core/Abort.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/dataset/PackedValues.h"
#include "foundation/dataset/RowReconcile.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <ibase.h>

#include <typeinfo>

namespace qel {

namespace {

// Digits a numeric column of this storage type keeps; 0 for every other type, which FieldDef reads
// as not known.
int precisionOf(const db::Column& c)
{
    switch (c.sqlType) {
    case SQL_SHORT: return 4;
    case SQL_LONG: return 9;
    case SQL_INT64: return 18;
    case SQL_DOUBLE: return 15;
    case SQL_FLOAT: return 7;
    default: return 0;
    }
}

// Only CHAR and VARCHAR get a size: binary ones their byte length, text their character count;
// blobs keep 0 and so count as blobs (FieldDef::isBlob). A column scale of -2 gives 2 decimals; a
// column without relation or field is an expression and thus readOnly.
FieldDef fieldOf(const db::Column& c)
{
    FieldDef f;
    f.name = c.name;
    f.type = c.valueType();
    if (c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING)
        f.size = f.type == Value::Type::Bytes ? int(c.length) : c.charLength();
    f.precision = precisionOf(c);
    f.scale = c.scale < 0 ? -c.scale : 0;
    f.originTable = c.relation;
    f.originColumn = c.field;
    f.readOnly = c.relation.isEmpty() || c.field.isEmpty();
    return f;
}

// The one table behind every non-expression field; empty when none or several.
QString singleOrigin(const FieldDefs& fields)
{
    QString table;
    for (const FieldDef& f : fields) {
        // Expressions are skipped: MITGLIED columns plus a computed one still give MITGLIED, while
        // MITGLIED and VEREIN columns give empty.
        if (f.originTable.isEmpty())
            continue;
        if (table.isEmpty())
            table = f.originTable;
        else if (table != f.originTable)
            return {};
    }
    return table;
}

// Builds a block from a fetched message's values; blobs stay unread when the list reads them
// when shown.
class PackedRowSink : public db::ValueSink, public PackedRowBuilder {
public:
    explicit PackedRowSink(bool blobsUnread) : m_blobsUnread(blobsUnread) {}
    void utf8Text(const char* data, int size) override { addUtf8(data, size_t(size)); }
    void value(Value value) override { add(value); }
    bool takesBlobsUnread() const override { return m_blobsUnread; }
    void unreadBlob() override { addUnread(); }

private:
    bool m_blobsUnread;
};

// The select as the inner part of a derived table.
QString innerSelect(const QString& sql)
{
    // The text ends up inside "( ... ) Q", where a semicolon would break the statement; trimming
    // first lets "select ...;  " lose its semicolon too.
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    return inner;
}

} // namespace

RecordData readQuery(db::Transaction& transaction, const QString& sql, const db::Params& params,
                     qsizetype expectedRows)
{
    RecordData data;
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    // The column definitions are known once the statement is open, before any row is fetched.
    data.fields.reserve(size_t(rows.columnCount()));
    for (const db::Column& c : rows.columns())
        data.fields.push_back(fieldOf(c));
    // A little more than last time: a list that grew by a few rows is not copied again.
    if (expectedRows > 0)
        data.rows.reserve(size_t(expectedRows + expectedRows / 16 + 16));
    while (rows.next())
        data.rows.push_back(rows.takeRow());
    return data;
}

RecordData readListQuery(db::Transaction& transaction, const QString& sql, const db::Params& params,
                         qsizetype expectedRows, bool blobsUnread)
{
    RecordData data;
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    data.fields.reserve(size_t(rows.columnCount()));
    for (const db::Column& c : rows.columns())
        data.fields.push_back(fieldOf(c));
    if (expectedRows > 0)
        data.packedRows.reserve(size_t(expectedRows + expectedRows / 16 + 16));
    // Each row goes from the fetched message straight into its block: no Value, no string per
    // cell on the way.
    PackedRowSink sink(blobsUnread);
    // The arena is owned by the RecordData, so the blocks outlive the sink and this function.
    data.arena = std::make_shared<PackedArena>();
    sink.setArena(data.arena.get());
    // The builder learns the number of values per row once; take() then hands over each finished
    // row.
    sink.begin(data.fields.size());
    while (rows.next(sink))
        data.packedRows.push_back(sink.take());
    return data;
}

SqlProvider::SqlProvider(db::Database& database, QString sql, db::Params params, QString table)
    : m_database(database), m_sql(std::move(sql)), m_params(std::move(params)), m_table(std::move(table))
{
}

void SqlProvider::setSql(const QString& sql, const db::Params& params)
{
    m_sql = sql;
    m_params = params;
}

QString SqlProvider::table() const
{
    // A given table always wins over the one found in the select.
    return m_table.isEmpty() ? m_foundTable : m_table;
}

RecordData SqlProvider::fetch()
{
    WaitCursor wait;
    db::Transaction transaction(m_database, db::Transaction::Mode::ReadOnly);
    // The last count sizes the reservation; blobs are left unread exactly when a key field for
    // reading them later was set.
    RecordData data = readListQuery(transaction, m_sql, m_params, m_lastCount, !m_unreadKey.isEmpty());
    m_lastCount = qsizetype(data.packedRows.size());
    data.unreadKey = m_unreadKey;
    // Recomputed at every fetch, so a select changed through setSql finds its new table.
    m_foundTable = singleOrigin(data.fields);
    const QString base = table();
    // A field is a key only when it comes from the base table and its column is in that table's
    // primary key; without a base table no field is marked.
    if (!base.isEmpty()) {
        const TableInfo& info = tableInfo(transaction);
        for (FieldDef& f : data.fields)
            f.isKey = f.originTable.compare(info.name, Qt::CaseInsensitive) == 0
                   && info.primaryKey.contains(f.originColumn, Qt::CaseInsensitive);
    }
    transaction.commit();
    return data;
}

const TableInfo& SqlProvider::tableInfo(db::Transaction& transaction)
{
    const QString base = table();
    // Read again only when the base table's name changes, compared case-insensitively, so
    // "mitglied" and "MITGLIED" share one read.
    if (!m_info || m_info->name.compare(base, Qt::CaseInsensitive) != 0)
        m_info = readTableInfo(transaction, base);
    return *m_info;
}

std::vector<Value> SqlProvider::fetchUnread(const FieldDefs& fields, const QString& keyField, int field,
                                            const VarArray& keys)
{
    // One result per key in key order; a key whose row the select does not deliver keeps a default
    // Value.
    std::vector<Value> result(keys.size());
    if (keys.empty())
        return result;
    // Like fetchRow: the select as a derived table, so a value is read for a row exactly when
    // the list would deliver that row; the key condition reaches the table's index. Keys go in
    // groups of a fixed size (the last group filled up with its last key), one statement text.
    constexpr size_t Group = 64;
    QString marks;
    for (size_t i = 0; i < Group; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    // The derived table is named Q, so the key and the wanted field are taken from the select's
    // own output columns.
    const QString sql = QStringLiteral("select Q.") + quotedIdentifier(keyField) + QStringLiteral(", Q.")
                      + quotedIdentifier(fields.at(size_t(field)).name) + QStringLiteral(" from (")
                      + innerSelect(m_sql) + QStringLiteral(") Q where Q.") + quotedIdentifier(keyField)
                      + QStringLiteral(" in (") + marks + QStringLiteral(")");
    const Value::Type type = fields[size_t(field)].type;
    db::Transaction transaction(m_database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    for (size_t from = 0; from < keys.size(); from += Group) {
        const size_t to = std::min(keys.size(), from + Group);
        // The select's own parameters come first, since its markers precede the IN list in the
        // text.
        db::Params params = m_params;
        for (size_t i = from; i < from + Group; ++i)
            params.push_back(keys[std::min(i, to - 1)]);
        db::ResultSet rows = statement.open(params);
        // Each fetched row is matched back by comparing keys; the whole group is scanned, so a key
        // passed twice gets its value at both positions.
        while (rows.next())
            for (size_t i = from; i < to; ++i)
                if (keys[i] == rows.value(0))
                    result[i] = coerceValue(rows.value(1), type);
    }
    transaction.commit();
    return result;
}

std::optional<VarArray> SqlProvider::fetchRow(const FieldDefs& fields, const QString& keyField, const Value& key)
{
    const QString inner = innerSelect(m_sql);
    const QString sql = QStringLiteral("select * from (") + inner + QStringLiteral(") Q where Q.")
                      + quotedIdentifier(keyField) + QStringLiteral(" = ?");
    db::Params params = m_params;
    params.push_back(key);
    db::Transaction transaction(m_database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(transaction, sql);
    db::ResultSet rows = statement.open(params);
    std::optional<VarArray> result;
    // Only the first row is used; further rows with the same key are ignored.
    if (rows.next()) {
        VarArray values(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            // Columns are matched by field name; a field the select lacks throws instead of
            // leaving a value unset.
            const int column = rows.columnIndex(fields[i].name);
            if (column < 0)
                throw Error(QStringLiteral("Das Feld %1 ist in der Abfrage nicht vorhanden.").arg(fields[i].name));
            values[i] = coerceValue(rows.value(column), fields[i].type);
        }
        result = std::move(values);
    }
    rows.close();
    transaction.commit();
    return result;
}

bool SqlProvider::writesRowsAlone() const
{
    // An exact type check: a subclass answers false unless it overrides this.
    return typeid(*this) == typeid(SqlProvider);
}

void SqlProvider::applyUpdates(RecordSet& set)
{
    const QString base = table();
    // Checked before anything is written, so a view-only select fails without touching the
    // database.
    if (base.isEmpty())
        throw Error(QStringLiteral("Diese Daten dienen nur der Ansicht; Änderungen können nicht gespeichert werden."));
    WaitCursor wait;
    Resolver::applyUpdates(m_database, base, set);
}

bool ReloadRowFromQuery(RecordSet& set, RecordSet::RowId id, db::Database& database, const QString& sql,
                        const db::Params& params)
{
    RecordData data;
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        data = readQuery(transaction, sql, params);
        transaction.commit();
    }
    // False also when the row id no longer belongs to the set.
    if (data.rows.empty() || set.rowOf(id) < 0)
        return false;
    // Starting from the row's current values lets fields the select lacks keep theirs.
    VarArray values;
    values.reserve(size_t(set.fieldCount()));
    for (int i = 0; i < set.fieldCount(); ++i)
        values.push_back(set.valueOf(id, i));
    // Field names of the set may repeat (a join): each takes the next column of that name.
    std::vector<bool> used(data.fields.size(), false);
    for (int i = 0; i < set.fieldCount(); ++i) {
        for (size_t c = 0; c < data.fields.size(); ++c) {
            if (!used[c] && data.fields[c].name.compare(set.field(i).name, Qt::CaseInsensitive) == 0) {
                // Set fields NAME, NAME over select columns NAME, ORT, NAME: the first takes
                // column 0, the second column 2.
                values[size_t(i)] = data.rows.front()[c];
                used[c] = true;
                break;
            }
        }
    }
    return set.reloadRow(id, std::move(values));
}

bool FillClientDataSet(db::Database& database, const QString& sql, RecordSet& set, const db::Params& params)
{
    const QString text = QString(sql).replace(QLatin1Char('"'), QLatin1Char('\''));
    WaitCursor wait;
    // Closed before reading: when the select fails, the set stays closed.
    set.close();
    RecordData data;
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        data = readQuery(transaction, text, params);
        transaction.commit();
    }
    set.open(std::move(data));
    return true;
}

std::unique_ptr<RecordSet> CreateIBClientDataSet(db::Database& database, const QString& sql,
                                                 const db::Params& params, const QString& table)
{
    // Held in a unique_ptr, so a failing open frees the set.
    auto set = std::make_unique<RecordSet>();
    set->setProvider(std::make_unique<SqlProvider>(database, sql, params, table));
    set->open();
    return set;
}

bool ApplyCDSUpdates(RecordSet* set, bool* keptByUser)
{
    // Reset first, so every return leaves it false unless a row-by-row result sets it.
    if (keptByUser)
        *keptByUser = false;
    if (!set)
        return false;
    try {
        if (set->isReadOnly()) {
            // Nothing may be written here: the caller must learn that changes were dropped.
            const bool hadChanges = set->isEditing() || set->hasChanges();
            set->cancel();
            set->cancelUpdates();
            // A read-only set without edits or changes gives true.
            return !hadChanges;
        }
        if (!set->isOpen())
            return true;
        try {
            set->post();
        } catch (...) {
            // The failed edit is cancelled and the error goes to the outer handlers, which report
            // it.
            set->cancel();
            throw;
        }
        if (!set->hasChanges())
            return true;
        auto* source = dynamic_cast<SqlProvider*>(set->provider());
        // The whole change log is applied at once when no decider is installed, the provider is
        // not an SqlProvider, or its subclass writes more with the rows.
        if (!rowDecider() || !source || !source->writesRowsAlone()) {
            set->applyUpdates();
            return true;
        }
        // Row-by-row writing bypasses SqlProvider::applyUpdates, so its view-only check is
        // repeated here.
        if (source->table().isEmpty())
            throw Error(QStringLiteral("Diese Daten dienen nur der Ansicht; Änderungen können nicht gespeichert werden."));
        const RowByRowResult result = applyUpdatesRowByRow(source->database(), source->table(), *set, rowDecider());
        if (result.cancelled) {
            if (keptByUser)
                *keptByUser = true;
            return false;  // the user saw the refusal and chose to write nothing
        }
        if (!result.skipped.empty()) {
            if (keptByUser)
                *keptByUser = true;
            const qsizetype n = qsizetype(result.skipped.size());
            prompter().information(n == 1 ? QStringLiteral("Eine übersprungene Zeile wurde nicht gespeichert; "
                                                           "ihre Änderungen bleiben erhalten.")
                                          : QStringLiteral("%1 übersprungene Zeilen wurden nicht gespeichert; "
                                                           "ihre Änderungen bleiben erhalten.").arg(n));
            return false;
        }
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        // A lost connection gets its own report; any other error shows its message.
        if (!ReportLostConnection(e, prompter()))
            prompter().error(e.message());
        return false;
    } catch (const std::exception& e) {
        // An error outside the application's own types still reaches the user through the
        // prompter.
        prompter().error(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qel
