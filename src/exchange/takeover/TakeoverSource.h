#pragma once

#include "foundation/core/Error.h"
#include "foundation/dataset/FieldDef.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace qel::exchange {

// A table of the predecessor that is missing or cannot be read; its step changes nothing.
class SourceTableError : public Error {
public:
    using Error::Error;
};

// The column that holds why a row of a source table could not be read (empty when it could).
// A select that names its columns names this one too, so that such rows are listed.
inline const QString kReadFailureColumn = QStringLiteral("QEL_LESEFEHLER");

// The predecessor's tables of one folder, loaded into an in-memory SQLite database of this run
// the first time a step names them, so the steps' selects (joins, grouping, order) run there.
// A row that cannot be read is loaded with empty values and the reason in kReadFailureColumn.
class TakeoverSource {
public:
    explicit TakeoverSource(QString folder);

    const QString& folder() const { return m_folder; }
    // Loads the tables (names as the steps write them, any case) and runs the select on them.
    // Throws SourceTableError naming table and file when one is missing or unreadable.
    RecordData select(const QStringList& tables, const QString& sql, const VarArray& params = {});

private:
    void load(const QString& table);

    QString m_folder;
    TADBs m_tables;
    QSet<QString> m_loaded;
};

} // namespace qel::exchange
