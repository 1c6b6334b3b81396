/*
 * Saves one table as an XML data packet in the folder and later writes that packet back inside the
 * caller's transaction, replacing the table's rows. load finds the file through location.
 */
#include "shell/backup/XmlKeptTables.h"

#include "foundation/core/Error.h"
#include "foundation/data/TableCopy.h"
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
    // A missing file throws before any row of the table is touched.
    if (!QFile::exists(path))
        throw Error(QStringLiteral("Import von ") + table + QStringLiteral(" fehlgeschlagen"));
    const RecordData file = loadDataPacket(path);

    ReplaceTableRows(transaction, table, file, path);
}

} // namespace qel
