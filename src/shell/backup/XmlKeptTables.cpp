#include "shell/backup/XmlKeptTables.h"

#include "foundation/core/Error.h"
#include "foundation/data/TableCopy.h"
#include "foundation/dataset/Resolver.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/xml/DataPacket.h"

#include <QFile>

namespace qel {

XmlKeptTableStore::XmlKeptTableStore(db::Database& database, const QString& xmlDir)
    : m_database(database), m_xmlDir(xmlDir)
{
}

void XmlKeptTableStore::save(const QString& table)
{
    ExportTableToXML(m_database, m_xmlDir, table);
}

QString XmlKeptTableStore::location(const QString& table) const
{
    return TableXmlFile(m_xmlDir, table);
}

void XmlKeptTableStore::load(const QString& table, db::Transaction& transaction)
{
    const QString path = location(table);
    if (!QFile::exists(path))
        throw Error(QStringLiteral("Import von ") + table + QStringLiteral(" fehlgeschlagen"));
    const RecordData file = loadDataPacket(path);

    const TableInfo info = readTableInfo(transaction, table);
    QStringList columns;
    QStringList marks;
    std::vector<size_t> source; // the file's field of each column
    for (const TableInfo::Column& column : info.columns) {
        if (column.computed)
            continue;
        size_t index = 0;
        while (index < file.fields.size() && file.fields[index].name.compare(column.name, Qt::CaseInsensitive) != 0)
            ++index;
        if (index == file.fields.size())
            throw Error(QStringLiteral("Import von %1 fehlgeschlagen: die Spalte %2 fehlt in der Datei %3.")
                            .arg(table, column.name, path));
        columns << quotedIdentifier(column.name);
        marks << QStringLiteral("?");
        source.push_back(index);
    }
    const QString name = quotedIdentifier(info.name);
    db::Statement(transaction, QStringLiteral("delete from ") + name).execute();
    if (file.rows.empty())
        return;
    db::Statement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    db::Params params(source.size());
    for (const VarArray& row : file.rows) {
        for (size_t i = 0; i < source.size(); ++i)
            params[i] = row[source[i]];
        insert.execute(params);
    }
}

} // namespace qel
