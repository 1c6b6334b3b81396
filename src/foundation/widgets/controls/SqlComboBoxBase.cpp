/*
 * Fills a combo box from rows. Open reads the select in a read-only transaction and hands the rows
 * to Open(RecordData). That overload splits the displayed fields, sorts the rows by them and adds
 * one entry per row through entryText. Close and fill block signals, so listeners see no index
 * changes while the entries are rebuilt. Both Open variants close first, so a failing select
 * leaves the box closed.
 */
#include "foundation/widgets/controls/SqlComboBoxBase.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Transaction.h"

namespace qel {

SqlComboBoxBase::SqlComboBoxBase(QWidget* parent) : QComboBox(parent), m_rows(std::make_unique<RecordSet>())
{
    // The box only reads its rows, so its record set is read-only.
    m_rows->setReadOnly(true);
}

SqlComboBoxBase::~SqlComboBoxBase() = default;

void SqlComboBoxBase::setSQL(const QString& sql, const db::Params& params)
{
    // Only stored; nothing is queried until the next Open.
    m_sql = sql;
    m_params = params;
}

QStringList SqlComboBoxBase::splitFields() const
{
    // Each name is trimmed and empty names are kept. For example, "A; ;B" gives A, an empty name
    // and B; the sort and entryText skip the empty one.
    QStringList names = m_displayedFields.split(QLatin1Char(';'));
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

void SqlComboBoxBase::Open()
{
    Close();
    if (!m_database)
        throw Error(QStringLiteral("Für die Auswahlliste ist keine Datenbank festgelegt."));
    RecordData data;
    {
        db::Transaction transaction(*m_database, db::Transaction::Mode::ReadOnly);
        data = readQuery(transaction, m_sql, m_params);
        // The transaction is committed and ends within this scope, before any entries are built.
        transaction.commit();
    }
    Open(std::move(data));
}

void SqlComboBoxBase::Open(RecordData rows)
{
    Close();
    m_fieldList = splitFields();
    m_rows->open(std::move(rows));
    std::vector<RecordSortKey> order;
    // Only names the rows have take part in the order. A missing name is left out here, but it
    // makes entryText throw while filling.
    for (const QString& name : m_fieldList)
        if (!name.isEmpty() && m_rows->fieldIndex(name) >= 0)
            order.push_back({name, false});
    m_rows->setSort(std::move(order));
    fill();
    afterOpen();
}

void SqlComboBoxBase::fill()
{
    QStringList entries;
    entries.reserve(m_rows->rowCount());
    for (int row = 0; row < m_rows->rowCount(); ++row)
        entries << entryText(row);
    const bool blocked = blockSignals(true);
    addItems(entries);
    // No entry is selected after filling, and an editable box's text is emptied.
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
    blockSignals(blocked);
}

void SqlComboBoxBase::Close()
{
    const bool blocked = blockSignals(true);
    m_rows->close();
    clear();
    if (isEditable())
        setEditText(QString());
    blockSignals(blocked);
}

void SqlComboBoxBase::Refresh()
{
    Close();
    Open();
}

bool SqlComboBoxBase::Active() const
{
    return m_rows->isOpen();
}

void SqlComboBoxBase::setActive(bool active)
{
    // Asking for the current state does nothing, so setActive(true) never requeries an open box.
    if (active == Active())
        return;
    if (active)
        Open();
    else
        Close();
}

QString SqlComboBoxBase::entryText(int row) const
{
    QStringList parts;
    for (const QString& name : m_fieldList) {
        if (name.isEmpty())
            continue;
        const int field = m_rows->fieldIndex(name);
        // A displayed field the rows lack raises an error instead of giving an empty part.
        if (field < 0)
            throw Error(QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(name));
        parts << m_rows->value(row, field).toString().trimmed();
    }
    // Example: fields "A;B" with the values " 12 " and "x" give the entry "12, x".
    return parts.join(QStringLiteral(", "));
}

} // namespace qel
