#pragma once

#include "foundation/dataset/ClientDataSet.h"

#include <QString>

#include <functional>
#include <vector>

namespace qel {

namespace db { class Transaction; }
class ChangeJournal;

// The rows of a list select whose changes go to one base table together with the journal
// lines kept for them: rows and lines are written in one transaction, all or nothing.
//
// The select may read the base table through a selectable procedure (`source`) that returns
// its columns under their own names: those fields are taken as the table's columns. The key
// field is read-only for the user; the provider writes it for new rows.
class JournaledProvider : public SqlProvider {
public:
    JournaledProvider(db::Database& database, const QString& table, const QString& source, const QString& keyField);

    // A value decided in the saving transaction for a row being written.
    struct FilledValue {
        RecordSet::RowId row = 0;
        QString field;
        Value value;
    };
    // Runs in the saving transaction before the rows are written; refuses with qel::Error.
    using RowCheck = std::function<void(db::Transaction&, const RecordSet&)>;
    // Runs in the saving transaction after the rows are written and returns the values it
    // decided there (a new member's number); they go into the rows, and the journal lines
    // are written with them. Undone in the set when the save fails after all.
    using RowCompletion = std::function<std::vector<FilledValue>(db::Transaction&, const RecordSet&)>;

    // The journal whose lines go with the rows (not owned; null: none).
    void setJournal(ChangeJournal* journal) { m_journal = journal; }
    void setRowCheck(RowCheck check) { m_check = std::move(check); }
    void setRowCompletion(RowCompletion completion) { m_completion = std::move(completion); }
    ChangeJournal* journal() const { return m_journal; }
    const QString& keyField() const { return m_keyField; }

    RecordData fetch() override;
    void applyUpdates(RecordSet& set) override;

protected:
    // Further writing that belongs with the rows, in their transaction: runs after the rows
    // and journal lines were written, while the set's change log is still complete.
    virtual void writeWithRows(db::Transaction& transaction, RecordSet& set);

private:
    QString m_source;
    QString m_keyField;
    ChangeJournal* m_journal = nullptr;
    RowCheck m_check;
    RowCompletion m_completion;
};

// Runs `work` with the field writable (a new row's key), then makes it read-only again.
void WithWritableField(RecordSet& set, const QString& field, const std::function<void()>& work);

} // namespace qel
