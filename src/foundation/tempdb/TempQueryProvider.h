#pragma once

#include "foundation/dataset/RecordSet.h"

#include <QString>

namespace qel {

class TADBs;

// Reads a select on the temporary database for a RecordSet and, when a base table is given,
// writes the set's changes to that table: rows are found by their loaded values (blobs left
// out), deletions first, then changes, then insertions, all or nothing.
class TempQueryProvider : public RecordProvider {
public:
    TempQueryProvider(TADBs& database, const QString& sql, const VarArray& params = {},
                      const QString& baseTable = {});

    RecordData fetch() override;
    void applyUpdates(RecordSet& set) override;

    const QString& baseTable() const { return m_baseTable; }

private:
    TADBs& m_database;
    QString m_sql;
    VarArray m_params;
    QString m_baseTable;
};

} // namespace qel
