/*
 * Keeps a table name and one RecordSet for the object's whole life. open() checks the table and
 * closes the set. It then gives the set a provider that selects every row with the table as base
 * table, so edits can be written back, and opens it.
 */
#include "foundation/tempdb/TempTable.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/tempdb/TempQueryProvider.h"
#include "foundation/tempdb/TempTypes.h"

namespace qel {

TempTable::TempTable(TADBs& owner, const QString& tableName)
    : m_owner(owner), m_name(tableName), m_data(std::make_unique<RecordSet>())
{
}

TempTable::~TempTable() = default;

void TempTable::setTableName(const QString& name)
{
    // A change only in letter case keeps the set open, since SQLite table names ignore case.
    if (name.compare(m_name, Qt::CaseInsensitive) != 0)
        close();
    m_name = name;
}

bool TempTable::exists() const
{
    return !m_name.isEmpty() && m_owner.tableExists(m_name);
}

void TempTable::open()
{
    if (m_name.isEmpty())
        throw Error(QStringLiteral("Der temporären Tabelle fehlt der Name."));
    tempdb::checkedTableName(m_name);
    if (!m_owner.tableExists(m_name))
        throw Error(QStringLiteral("Die temporäre Tabelle %1 ist nicht vorhanden.").arg(m_name));
    // Closing first makes a repeated open() read the table anew.
    close();
    m_data->setProvider(std::make_unique<TempQueryProvider>(
        m_owner, QStringLiteral("select * from %1").arg(tempdb::quotedName(m_name)), VarArray{}, m_name));
    m_data->open();
}

void TempTable::close()
{
    if (m_data->isOpen())
        m_data->close();
}

bool TempTable::isOpen() const
{
    return m_data->isOpen();
}

} // namespace qel
