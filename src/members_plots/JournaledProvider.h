#pragma once

#include "foundation/dataset/ClientDataSet.h"

#include <QString>

namespace qel {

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

    // The journal whose lines go with the rows (not owned; null: none).
    void setJournal(ChangeJournal* journal) { m_journal = journal; }
    ChangeJournal* journal() const { return m_journal; }
    const QString& keyField() const { return m_keyField; }

    RecordData fetch() override;
    void applyUpdates(RecordSet& set) override;

private:
    QString m_source;
    QString m_keyField;
    ChangeJournal* m_journal = nullptr;
};

// Runs `work` with the field writable (a new row's key), then makes it read-only again.
void WithWritableField(RecordSet& set, const QString& field, const std::function<void()>& work);

} // namespace qel
