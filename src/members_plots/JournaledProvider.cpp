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
        info = tableInfo(transaction);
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
    if (m_check)
        m_check(transaction, set);
    WithWritableField(set, m_keyField, [&] { Resolver::applyUpdates(transaction, table(), set); });
    struct Undo {
        RecordSet::RowId row;
        int field;
        Value before;
    };
    std::vector<Undo> undo;
    try {
        if (m_completion) {
            for (const FilledValue& filled : m_completion(transaction, set)) {
                const int field = set.fieldIndex(filled.field);
                if (field < 0)
                    continue;
                undo.push_back({filled.row, field, set.valueOf(filled.row, field)});
                set.setLoggedValue(filled.row, field, filled.value);
            }
        }
        if (m_journal)
            m_journal->writePending(transaction);
        writeWithRows(transaction, set);
        transaction.commit();
    } catch (...) {
        // Not written: the rows are as they were posted, to be saved again.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            set.setLoggedValue(it->row, it->field, it->before);
        throw;
    }
    set.mergeChangeLog();
    if (m_journal)
        m_journal->clearPending();
}

void JournaledProvider::writeWithRows(db::Transaction&, RecordSet&) {}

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
