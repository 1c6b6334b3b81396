#include "members_plots/JournaledProvider.h"

#include "members_plots/ChangeJournal.h"

#include "foundation/dataset/Resolver.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

JournaledProvider::JournaledProvider(db::Database& database, const QString& table, const QString& source,
                                     const QString& keyField)
    : SqlProvider(database, QString(), {}, table), m_source(source), m_keyField(keyField)
{
}

RecordData JournaledProvider::fetch()
{
    RecordData data = SqlProvider::fetch();
    TableInfo info;
    {
        db::Transaction transaction(database(), db::Transaction::Mode::ReadOnly);
        info = readTableInfo(transaction, table());
        transaction.commit();
    }
    for (FieldDef& f : data.fields) {
        const bool fromSource = f.originTable.isEmpty() || f.originTable.compare(m_source, Qt::CaseInsensitive) == 0;
        if (fromSource && info.column(f.name)) {
            f.originTable = info.name;
            f.originColumn = f.name;
            f.readOnly = false;
            f.isKey = info.primaryKey.contains(f.name, Qt::CaseInsensitive);
        } else if (f.originTable.compare(info.name, Qt::CaseInsensitive) != 0) {
            f.readOnly = true;  // joined for viewing (the club's name)
        }
        if (f.name.compare(m_keyField, Qt::CaseInsensitive) == 0)
            f.readOnly = true;
    }
    return data;
}

void JournaledProvider::applyUpdates(RecordSet& set)
{
    WaitCursor wait;
    db::Transaction transaction(database());
    WithWritableField(set, m_keyField, [&] { Resolver::applyUpdates(transaction, table(), set); });
    if (m_journal)
        m_journal->writePending(transaction);
    transaction.commit();
    set.mergeChangeLog();
    if (m_journal)
        m_journal->clearPending();
}

void WithWritableField(RecordSet& set, const QString& field, const std::function<void()>& work)
{
    const int index = set.fieldIndex(field);
    if (index < 0) {
        work();
        return;
    }
    FieldDef def = set.field(index);
    const bool wasReadOnly = def.readOnly;
    def.readOnly = false;
    set.setField(index, def);
    try {
        work();
    } catch (...) {
        def.readOnly = wasReadOnly;
        set.setField(index, def);
        throw;
    }
    def.readOnly = wasReadOnly;
    set.setField(index, def);
}

} // namespace qel
