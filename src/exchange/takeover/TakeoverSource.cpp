/*
 * Loads the predecessor's tables of one folder into a temporary database on demand, then runs the
 * steps' selects there. select() loads each named table at most once, because m_loaded remembers
 * it. Each loaded row gets one extra trailing column, kReadFailureColumn, which is empty for rows
 * read and carries the error text for rows that could not be read.
 */
#include "exchange/takeover/TakeoverSource.h"

#include "exchange/takeover/ParadoxTable.h"

#include <QDir>

namespace qel::exchange {

TakeoverSource::TakeoverSource(QString folder) : m_folder(std::move(folder))
{
    m_tables.CheckDatabase();
}

RecordData TakeoverSource::select(const QStringList& tables, const QString& sql, const VarArray& params)
{
    // Upper-cased, so "mitgl" and "MITGL" load one table once.
    for (const QString& table : tables)
        load(table.toUpper());
    return m_tables.readQuery(sql, params);
}

void TakeoverSource::load(const QString& table)
{
    if (m_loaded.contains(table))
        return;
    const QString file = FindTableFile(m_folder, table);
    // An empty name from FindTableFile means no matching file in the folder.
    if (file.isEmpty())
        throw SourceTableError(QStringLiteral("Tabelle %1 fehlt: keine Datei %1.DB im Verzeichnis %2")
                                   .arg(table, QDir::toNativeSeparators(m_folder)));
    try {
        ParadoxTable source(file);
        FieldDefs fields = source.fields();
        // Appended after the source's own fields, so every row must also carry one trailing value.
        FieldDef failure;
        failure.name = kReadFailureColumn;
        failure.type = Value::Type::Text;
        fields.push_back(failure);
        std::vector<VarArray> rows;
        const int count = source.rowCount();
        // A negative row count reserves nothing and the loop does not run.
        rows.reserve(size_t(qMax(count, 0)));
        for (int i = 0; i < count; ++i) {
            try {
                VarArray row = source.row(i);
                row.push_back(Value());
                rows.push_back(std::move(row));
            } catch (const Error& unreadable) {
                // An unreadable row keeps its place, with default values and the reason in its
                // last field, so the row count matches the source.
                VarArray row(fields.size());
                row.back() = unreadable.message();
                rows.push_back(std::move(row));
            }
        }
        m_tables.createTable(table, fields);
        m_tables.insertRows(table, rows);
    } catch (const SourceTableError&) {
        throw;
    } catch (const Error& failure) {
        throw SourceTableError(QStringLiteral("Tabelle %1 (%2) kann nicht gelesen werden: %3")
                                   .arg(table, QDir::toNativeSeparators(file), failure.message()));
    }
    // Reached only when the table was created and filled, so a failed table is tried again on the
    // next select.
    m_loaded.insert(table);
}

} // namespace qel::exchange
