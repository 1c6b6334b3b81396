/*
 * Keeps the program's temporary tables in an in-memory SQLite database owned by TADBs. Data comes
 * in from a Firebird result copied row by row, from the rows of a RecordSet, or from a query on
 * the temporary database itself. Each of these ends in a drop, create and insert under one
 * savepoint, so a failed copy leaves the previous table. Fields go to SQLite as declared types and
 * are recovered from them when a table or query is read. Query columns without a usable declared
 * type get one from the values they hold.
 */
#include "foundation/tempdb/TempDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"
#include "foundation/tempdb/TempQueryProvider.h"
#include "foundation/tempdb/TempTypes.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QSet>

#include <optional>

namespace qel {

using tempdb::SqliteStatement;

namespace {

// Each open of this name creates a new, empty database belonging to that connection alone.
const QString MemoryDatabase = QStringLiteral(":memory:");

QString withSingleQuotes(QString sql)
{
    return sql.replace(QLatin1Char('"'), QLatin1Char('\''));
}

bool isBlank(const QString& sql)
{
    return sql.trimmed().isEmpty();
}

// What remains after a statement: nothing but blanks, semicolons and comments is fine.
bool onlyTrailingNoise(const tempdb::SqliteConnection& connection, QString rest)
{
    // Each pass prepares the next piece. For example, after "select 1;" the rest " -- end"
    // prepares to no statement and leaves an empty rest, so the result is true. The size check
    // ends the loop when preparing makes no progress.
    while (!isBlank(rest)) {
        QString next;
        SqliteStatement statement(connection, rest, &next);
        if (!statement.isEmpty())
            return false;
        if (next.size() >= rest.size())
            return true;
        rest = next;
    }
    return true;
}

// A Firebird result column as a field of a temporary table.
FieldDef fieldOf(const db::Column& c, int index)
{
    FieldDef f;
    // Columns without a name become F1, F2 and so on by position, and an unknown type becomes
    // text.
    f.name = c.name.isEmpty() ? QStringLiteral("F%1").arg(index + 1) : c.name;
    f.type = c.valueType();
    if (f.type == Value::Type::Empty)
        f.type = Value::Type::Text;
    if (f.type == Value::Type::Text)
        f.size = c.charLength();
    if (f.type == Value::Type::Int || f.type == Value::Type::Money) {
        // Precision follows the column's byte length: 2 bytes give 4 digits, 4 bytes give 9, and
        // anything longer gives 18. The scale is stored with its sign turned, so -2 becomes 2.
        f.precision = c.length <= 2 ? 4 : c.length <= 4 ? 9 : 18;
        f.scale = -c.scale;
    }
    f.originTable = c.relation;
    f.originColumn = c.field;
    return f;
}

// The fields of a Firebird result as a temporary table takes them, names made unique.
FieldDefs fieldsOfResult(const db::ResultSet& rows)
{
    FieldDefs fields;
    for (int i = 0; i < rows.columnCount(); ++i)
        fields.push_back(fieldOf(rows.column(i), i));
    // A join can return two columns of the same name, which one table cannot hold.
    tempdb::makeNamesUnique(fields);
    return fields;
}

// The type of an expression column, from the values it holds: integers mixed with reals are
// reals; numbers mixed with texts are texts.
Value::Type unifiedType(const std::vector<VarArray>& rows, size_t column)
{
    // Only non-empty values count. Int with Double gives Double, Int with Text gives Text, and a
    // column holding only NULLs gives Text.
    QSet<int> seen;
    for (const VarArray& row : rows)
        if (!row[column].isEmpty())
            seen.insert(int(row[column].type()));
    if (seen.isEmpty())
        return Value::Type::Text;
    if (seen.size() == 1)
        return Value::Type(*seen.begin());
    if (seen.contains(int(Value::Type::Text)))
        return Value::Type::Text;
    if (seen.contains(int(Value::Type::Bytes)))
        return Value::Type::Bytes;
    return Value::Type::Double;
}

Value convertNatural(const Value& v, Value::Type type)
{
    if (v.isEmpty() || v.type() == type)
        return v;
    switch (type) {
    case Value::Type::Double: return Value(v.toDouble());
    case Value::Type::Text:
        // Seventeen significant digits let the text read back as the same double.
        if (v.type() == Value::Type::Double)
            return Value(QString::number(v.toDouble(), 'g', 17));
        return Value(v.type() == Value::Type::Bytes ? QString::fromUtf8(v.toBytes()) : v.toString());
    case Value::Type::Bytes: return Value::bytes(v.type() == Value::Type::Double
                                                     ? QString::number(v.toDouble(), 'g', 17).toUtf8()
                                                     : v.toBytes());
    default: return v;
    }
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    // Only blanks are cut, not tabs.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString insertSql(const QString& table, size_t columns)
{
    QStringList marks;
    for (size_t i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    // One marker is written per column and no column list is given, so values must follow the
    // table's column order; three columns give values (?,?,?).
    return QStringLiteral("insert into %1 values (%2)").arg(tempdb::quotedName(table), marks.join(QLatin1Char(',')));
}

} // namespace

TADBs::TADBs()
    : m_atab(*this, QStringLiteral("TEMP")), m_atab2(*this)
{
    // A failed open is reported, not thrown, so the object exists with a closed connection. Later
    // calls then throw from handle().
    CheckDatabase();
}

TADBs::~TADBs() = default;

QString TADBs::databaseName() const
{
    return MemoryDatabase;
}

bool TADBs::CheckDatabase()
{
    try {
        // Calling this again on an open object closes the current in-memory database, and with it
        // all temporary tables.
        m_connection.open(MemoryDatabase);
        return true;
    } catch (const Error&) {
        prompter().error(QStringLiteral("Temporäre DB %1\nkonnte nicht erstellt werden").arg(MemoryDatabase));
        return false;
    }
}

bool TADBs::CreateIBSQLResult(db::Database& database, const QString& table, const QString& sql,
                              const db::Params& params)
{
    // This is the same check as in the transaction overload, made before any transaction is
    // started.
    if (table.isEmpty() || isBlank(withSingleQuotes(sql)))
        return false;
    db::Transaction transaction(database);
    CreateIBSQLResult(transaction, table, sql, params);
    // The commit is reached only when the copy did not throw.
    transaction.commit();
    return true;
}

bool TADBs::CreateIBSQLResult(db::Transaction& transaction, const QString& table, const QString& sql,
                              const db::Params& params)
{
    const QString text = withSingleQuotes(sql);
    if (table.isEmpty() || isBlank(text))
        return false;
    // The name is checked before the Firebird select runs, so a bad name fails first.
    tempdb::checkedTableName(table);
    WaitCursor wait;
    // A run that copies the same select again and again (a letter each) prepares it once.
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(transaction, text, owned).open(params);
    // The fields come from the result's column description, before any row is fetched.
    const FieldDefs fields = fieldsOfResult(rows);

    tempdb::Savepoint savepoint(m_connection);
    // Drop, create and inserts run under the savepoint. An exception from any row leaves the old
    // table in place.
    dropTableNoCheck(table);
    createTableNoCheck(table, fields);
    SqliteStatement insert(m_connection, insertSql(table, fields.size()));
    while (rows.next()) {
        // Each row's values go to the markers in column order and are converted by bindValue.
        insert.bind(rows.row());
        insert.step();
        insert.reset();
    }
    savepoint.release();
    return true;
}

RecordData TADBs::ReadIBSQLResult(db::Database& database, const QString& sql, const db::Params& params)
{
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    RecordData result = ReadIBSQLResult(transaction, sql, params);
    transaction.commit();
    return result;
}

RecordData TADBs::ReadIBSQLResult(db::Transaction& transaction, const QString& sql, const db::Params& params)
{
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(transaction, withSingleQuotes(sql), owned).open(params);
    RecordData result;
    result.fields = fieldsOfResult(rows);
    // The fields as a table of them reads back: its declared types say no more than these.
    for (FieldDef& f : result.fields)
        f = tempdb::fieldFromDeclaredType(f.name, tempdb::declaredType(f)).value_or(f);
    // All rows are held in memory.
    while (rows.next())
        result.rows.push_back(rows.row());
    return result;
}

bool TADBs::CreateAbsSQLResult(const QString& table, const QString& sql, const VarArray& params)
{
    const QString text = withSingleQuotes(sql);
    if (table.isEmpty() || isBlank(text))
        return false;
    tempdb::checkedTableName(table);
    WaitCursor wait;
    // All rows are read before the drop, so the query may read the very table it replaces.
    RecordData result = readQuery(text, params);
    replaceTable(table, std::move(result.fields), result.rows);
    return true;
}

bool TADBs::ExecuteAbsSQL(const QString& sql, const VarArray& params)
{
    // The text keeps its double quotes, which SQLite reads as names.
    if (isBlank(sql))
        return false;
    QString rest;
    SqliteStatement statement(m_connection, sql, &rest);
    // Only blanks, semicolons and comments may follow the first statement. With "delete from A;
    // delete from B", the second delete makes this throw.
    if (!onlyTrailingNoise(m_connection, rest))
        throw Error(QStringLiteral("Fehler in der temporären Datenbank: nur eine Anweisung erlaubt\n%1").arg(sql));
    statement.bind(params);
    // Stepping until done runs the statement to the end, even one that returns rows.
    while (statement.step()) {
    }
    return true;
}

Value TADBs::GetAbsSQLResult(const QString& column, const QString& sql, const VarArray& params)
{
    const QString text = withSingleQuotes(sql);
    if (isBlank(text))
        return {};
    WaitCursor wait;
    SqliteStatement statement(m_connection, text);
    statement.bind(params);
    if (!statement.step())
        return {};
    for (int i = 0; i < statement.columnCount(); ++i) {
        // The first column whose name matches, ignoring case, decides. A declared type converts
        // its value; an expression column keeps its natural value.
        if (statement.columnName(i).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const auto declared = tempdb::fieldFromDeclaredType(statement.columnName(i), statement.declaredType(i));
        return declared ? statement.value(i, declared->type) : statement.naturalValue(i);
    }
    return {};
}

bool TADBs::GetAbsSQLResults(const QString& columns, const QString& sql, VarArray& result, const VarArray& params)
{
    // The names are split on commas only, and each must match a column name, ignoring case.
    const QStringList names = columns.split(QLatin1Char(','));
    result.clear();
    const QString text = withSingleQuotes(sql);
    if (isBlank(text))
        return false;

    VarArray row;
    bool ambiguous = false;
    {
        SqliteStatement statement(m_connection, text);
        statement.bind(params);
        // No row returns false with an empty result.
        if (!statement.step())
            return false;
        for (const QString& name : names) {
            int index = -1;
            for (int i = 0; i < statement.columnCount() && index < 0; ++i)
                if (statement.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0)
                throw Error(QStringLiteral("Das Feld %1 ist in der Abfrage nicht vorhanden.").arg(name));
            const auto declared = tempdb::fieldFromDeclaredType(name, statement.declaredType(index));
            row.push_back(declared ? statement.value(index, declared->type) : statement.naturalValue(index));
        }
        // A second row makes the query ambiguous; its values are never read.
        ambiguous = statement.step();
    }
    if (ambiguous) {
        prompter().error(QStringLiteral("Abfrage mehrdeutig!"));
        return false;
    }
    result = std::move(row);
    return true;
}

bool TADBs::CopyCDSToAbs(RecordSet& data, const QString& table)
{
    if (table.isEmpty())
        return false;
    tempdb::checkedTableName(table);
    const bool wasOpen = data.isOpen();
    // A closed set is opened for the copy and closed again afterwards, also when the copy throws.
    if (!wasOpen)
        data.open();
    try {
        std::vector<int> rows;
        for (int row = 0; row < data.rowCount(); ++row)
            rows.push_back(row);
        // Every row is copied, with a POS_int column numbering the rows from 1 in the set's order.
        copyRows(data, table, rows, true);
    } catch (...) {
        if (!wasOpen)
            data.close();
        throw;
    }
    if (!wasOpen)
        data.close();
    return true;
}

int TADBs::CreateATabFromSelections(const RecordSet& data, const QString& table)
{
    // When nothing is marked, this returns 0 without touching any table.
    if (!data.isOpen() || data.markCount() == 0)
        return 0;
    std::vector<int> rows;
    // Marks are held by row id, so each row's id is looked up.
    for (int row = 0; row < data.rowCount(); ++row)
        if (data.isMarked(data.idAt(row)))
            rows.push_back(row);
    if (rows.empty())
        return 0;
    tempdb::checkedTableName(table);
    return copyRows(data, table, rows, false);
}

int TADBs::CreateATabFromSelections(const RecordSet& data, const QString& keyField, const QList<qint64>& keys,
                                    const QString& table)
{
    if (!data.isOpen() || keys.isEmpty())
        return 0;
    const int key = data.fieldIndex(keyField);
    if (key < 0)
        throw Error(QStringLiteral("Das Feld %1 ist in der Abfrage nicht vorhanden.").arg(keyField));
    const QSet<qint64> marked(keys.begin(), keys.end());
    std::vector<int> rows;
    for (int row = 0; row < data.rowCount(); ++row) {
        const Value v = data.value(row, key);
        // Rows with an empty key are skipped. A key listed twice still selects its row only once.
        if (!v.isEmpty() && marked.contains(v.toInt64()))
            rows.push_back(row);
    }
    if (rows.empty())
        return 0;
    tempdb::checkedTableName(table);
    return copyRows(data, table, rows, false);
}

int TADBs::copyRows(const RecordSet& data, const QString& table, const std::vector<int>& rows, bool numbered)
{
    FieldDefs fields;
    // Only name, type, size, precision and scale are copied; the origin table and column stay
    // unset.
    for (const FieldDef& f : data.fields()) {
        FieldDef copy;
        copy.name = f.name;
        copy.type = f.type;
        copy.size = f.size;
        copy.precision = f.precision;
        copy.scale = f.scale;
        fields.push_back(copy);
    }
    if (numbered) {
        FieldDef pos;
        pos.name = QStringLiteral("POS_int");
        pos.type = Value::Type::Int;
        // The position field comes last, matching the value appended to each row below.
        fields.push_back(pos);
    }
    tempdb::makeNamesUnique(fields);

    std::vector<VarArray> values;
    values.reserve(rows.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        VarArray row;
        row.reserve(fields.size());
        for (int f = 0; f < data.fieldCount(); ++f) {
            Value v = data.value(rows[n], f);
            // Text of sized fields loses its trailing blanks, so "ABC  " becomes "ABC".
            if (v.type() == Value::Type::Text && data.field(f).size > 0)
                v = Value(trimmedRight(v.toString()));
            row.push_back(std::move(v));
        }
        // Positions count from 1, so the third copied row gets 3.
        if (numbered)
            row.emplace_back(qint64(n + 1));
        values.push_back(std::move(row));
    }
    replaceTable(table, std::move(fields), values);
    return int(rows.size());
}

void TADBs::Delete_ATAB()
{
    try {
        // The set is closed before its table is dropped, and an Error from either step is ignored.
        m_atab.close();
        if (!m_atab.tableName().isEmpty())
            dropTable(m_atab.tableName());
    } catch (const Error&) {
        // Nothing to delete is as good as deleted.
    }
}

void TADBs::Delete_ATAB2()
{
    try {
        m_atab2.close();
        if (!m_atab2.tableName().isEmpty())
            dropTable(m_atab2.tableName());
    } catch (const Error&) {
        // Nothing to delete is as good as deleted.
    }
}

void TADBs::createTable(const QString& table, const FieldDefs& fields)
{
    // This creates a table without rows, replacing any table of that name.
    replaceTable(tempdb::checkedTableName(table), fields, {});
}

void TADBs::insertRows(const QString& table, const std::vector<VarArray>& rows)
{
    tempdb::checkedTableName(table);
    // The column count of the existing table sets the number of markers, so a row of another
    // length throws in bind.
    const FieldDefs fields = tableFields(table);
    // All rows go in under one savepoint, so a failing row leaves none of them in the table.
    tempdb::Savepoint savepoint(m_connection);
    SqliteStatement insert(m_connection, insertSql(table, fields.size()));
    for (const VarArray& row : rows) {
        insert.bind(row);
        insert.step();
        insert.reset();
    }
    savepoint.release();
}

bool TADBs::tableExists(const QString& table) const
{
    // Table names compare without regard to case, as SQLite treats them.
    SqliteStatement statement(m_connection,
                              QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ? collate nocase"));
    statement.bind({table});
    return statement.step();
}

void TADBs::dropTable(const QString& table)
{
    dropTableNoCheck(tempdb::checkedTableName(table));
}

FieldDefs TADBs::tableFields(const QString& table) const
{
    tempdb::checkedTableName(table);
    if (!tableExists(table))
        throw Error(QStringLiteral("Die temporäre Tabelle %1 ist nicht vorhanden.").arg(table));
    // The select is prepared but never stepped; columns and their declared types are known once it
    // is prepared.
    SqliteStatement statement(m_connection, QStringLiteral("select * from %1").arg(tempdb::quotedName(table)));
    FieldDefs fields;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString name = statement.columnName(i);
        auto f = tempdb::fieldFromDeclaredType(name, statement.declaredType(i));
        // A column whose declared type maps to no field keeps only its name.
        if (!f) {
            f = FieldDef();
            f->name = name;
        }
        fields.push_back(*f);
    }
    return fields;
}

RecordData TADBs::readQuery(const QString& sql, const VarArray& params) const
{
    SqliteStatement statement(m_connection, sql);
    statement.bind(params);
    RecordData data;
    // Columns whose declared type maps to a field are converted row by row. The others keep
    // SQLite's natural values until the second pass.
    std::vector<std::optional<FieldDef>> declared;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString name = statement.columnName(i);
        declared.push_back(tempdb::fieldFromDeclaredType(name, statement.declaredType(i)));
        FieldDef f = declared.back().value_or(FieldDef());
        f.name = name;
        data.fields.push_back(f);
    }
    const int columns = statement.columnCount();
    while (statement.step()) {
        VarArray row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(declared[size_t(i)] ? statement.value(i, declared[size_t(i)]->type) : statement.naturalValue(i));
        data.rows.push_back(std::move(row));
    }
    // In the second pass, each undeclared column gets one type from all its values, and every
    // value is converted to it. A column holding 1 and 2.5 becomes Double, with 1.0 and 2.5.
    for (size_t i = 0; i < declared.size(); ++i) {
        if (declared[i])
            continue;
        const Value::Type type = unifiedType(data.rows, i);
        data.fields[i].type = type;
        // No fixed size is known for such a column.
        data.fields[i].size = 0;
        for (VarArray& row : data.rows)
            row[i] = convertNatural(row[i], type);
    }
    return data;
}

std::unique_ptr<RecordSet> TADBs::openQuery(const QString& sql, const VarArray& params, const QString& baseTable)
{
    auto set = std::make_unique<RecordSet>();
    set->setProvider(std::make_unique<TempQueryProvider>(*this, sql, params, baseTable));
    // Without a base table the set cannot be edited.
    set->setReadOnly(baseTable.isEmpty());
    set->open();
    return set;
}

void TADBs::replaceTable(const QString& table, FieldDefs fields, const std::vector<VarArray>& rows)
{
    // SQLite rejects a create table with duplicate column names.
    tempdb::makeNamesUnique(fields);
    tempdb::Savepoint savepoint(m_connection);
    dropTableNoCheck(table);
    createTableNoCheck(table, fields);
    // An empty row list creates the table without preparing an insert.
    if (!rows.empty()) {
        SqliteStatement insert(m_connection, insertSql(table, fields.size()));
        for (const VarArray& row : rows) {
            insert.bind(row);
            insert.step();
            insert.reset();
        }
    }
    savepoint.release();
}

void TADBs::dropTableNoCheck(const QString& table)
{
    // if exists means a missing table is no error.
    m_connection.exec(QStringLiteral("drop table if exists %1").arg(tempdb::quotedName(table)));
}

void TADBs::createTableNoCheck(const QString& table, const FieldDefs& fields)
{
    // SQLite needs at least one column to create a table.
    if (fields.empty())
        throw Error(QStringLiteral("Die temporäre Tabelle %1 braucht mindestens ein Feld.").arg(table));
    QStringList columns;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Unnamed fields are named F1, F2 and so on by position.
        const QString name = fields[i].name.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : fields[i].name;
        columns << tempdb::quotedName(name) + QLatin1Char(' ') + tempdb::declaredType(fields[i]);
    }
    m_connection.exec(QStringLiteral("create table %1 (%2)").arg(tempdb::quotedName(table), columns.join(QStringLiteral(", "))));
}

} // namespace qel
