/*
 * Copies whole tables of a database to XML data-packet files and back. Both directions use
 * TableXmlFile for the file name and readTableInfo to look up the table, whose catalog name is the
 * one put into SQL. The export reads all rows in a read-only transaction and saves them with
 * saveDataPacket. The import loads the packet and passes it to ReplaceTableRows, which deletes
 * every row and inserts the file's rows, all inside the caller's transaction.
 */
#include "foundation/data/TableCopy.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/xml/DataPacket.h"

#include <QDir>
#include <QFile>

namespace qel {

QString TableXmlFile(const QString& xmlDir, const QString& table)
{
    return QDir(xmlDir).filePath(table + QStringLiteral("_intern.xml"));
}

bool ExportTableToXML(db::Database& database, const QString& xmlDir, const QString& table)
{
    const QString path = TableXmlFile(xmlDir, table);
    // A failed delete stops the export before anything is read, so an older file of that name is
    // never left behind.
    if (QFile::exists(path) && !QFile::remove(path))
        throw Error(QStringLiteral("Die Datei %1 konnte nicht gelöscht werden.").arg(path));
    WaitCursor wait;
    RecordData data;
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        const TableInfo info = readTableInfo(transaction, table);
        // The quoted catalog name goes into the SQL, not the caller's text.
        data = readQuery(transaction, QStringLiteral("select * from ") + quotedIdentifier(info.name));
        transaction.commit();
    }
    carryControlCharacters(data);
    saveDataPacket(data, path);
    return true;
}

void ReplaceTableRows(db::Transaction& transaction, const QString& table, const RecordData& file, const QString& source)
{
    const TableInfo info = readTableInfo(transaction, table);
    QStringList columns;
    QStringList marks;
    std::vector<size_t> fileField;  // the file's field for each column
    // Each column that is not computed is matched by name, ignoring case; the first match wins and
    // extra fields in the file are ignored. For columns A, B (computed) and C, with file fields
    // "c" and "a", fileField is [1, 0] and the insert gets row[1] and then row[0].
    for (const TableInfo::Column& column : info.columns) {
        if (column.computed)
            continue;
        size_t index = 0;
        while (index < file.fields.size() && file.fields[index].name.compare(column.name, Qt::CaseInsensitive) != 0)
            ++index;
        if (index == file.fields.size())
            throw Error(QStringLiteral("Import von %1 fehlgeschlagen: die Spalte %2 fehlt in der Datei %3.")
                            .arg(table, column.name, source));
        columns << quotedIdentifier(column.name);
        marks << QStringLiteral("?");
        fileField.push_back(index);
    }
    // Every row is checked before the delete runs, so a file with a malformed row fails before any
    // row is removed.
    for (size_t row = 0; row < file.rows.size(); ++row) {
        if (file.rows[row].size() != file.fields.size())
            throw Error(QStringLiteral("Import von %1 fehlgeschlagen: die Zeile %2 der Datei %3 passt nicht zu ihren Feldern.")
                            .arg(table).arg(row + 1).arg(source));
    }
    const QString name = quotedIdentifier(info.name);
    db::Statement(transaction, QStringLiteral("delete from ") + name).execute();
    if (file.rows.empty())
        return;
    db::Statement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // One prepared insert and one parameter array serve every row; each entry is overwritten
    // before each execute.
    db::Params params(fileField.size());
    for (const VarArray& row : file.rows) {
        for (size_t i = 0; i < fileField.size(); ++i)
            params[i] = row[fileField[i]];
        insert.execute(params);
    }
}

void ImportTableFromXML(db::Database& database, const QString& xmlDir, const QString& table)
{
    const QString path = TableXmlFile(xmlDir, table);
    if (!QFile::exists(path)) {
        prompter().error(QStringLiteral("Import von ") + table + QStringLiteral(" fehlgeschlagen"));
        return;
    }
    const RecordData file = loadDataPacket(path);
    // A file without rows returns before a transaction is opened, so the import leaves the table
    // as it is. Called directly, ReplaceTableRows would have emptied it.
    if (file.rows.empty())
        return;

    WaitCursor wait;
    db::Transaction transaction(database);
    ReplaceTableRows(transaction, table, file, path);
    transaction.commit();
}

} // namespace qel
