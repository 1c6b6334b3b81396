#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Statement.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <memory>

namespace qel {

namespace db { class Database; }

// What TSQLComboBox and TNSQLComboBox share: a select (values as bound parameters) on a
// database, read into a RecordSet of the box's own when the box opens, ordered by the
// displayed fields; one entry per row in that order (entry n is row n). An entry shows the
// values of the displayed fields, each trimmed, joined by ", " (empty names are skipped).
// Closed after creation; the form opens it when it is shown and closes it when it closes.
class SqlComboBoxBase : public QComboBox {
    Q_OBJECT
public:
    explicit SqlComboBoxBase(QWidget* parent = nullptr);
    ~SqlComboBoxBase() override;

    // The database to query (not owned; must outlive the open box).
    void setSQLDataBase(db::Database* database) { m_database = database; }
    db::Database* SQLDataBase() const { return m_database; }
    // The select that fills the entries; takes effect at the next Open.
    void setSQL(const QString& sql, const db::Params& params = {});
    const QString& SQL() const { return m_sql; }
    const db::Params& SQLParams() const { return m_params; }
    // The fields an entry shows, separated by ";" ("KONTO;TEXT;ART").
    void setDisplayedFields(const QString& fields) { m_displayedFields = fields; }
    const QString& DisplayedFields() const { return m_displayedFields; }
    // DisplayedFields split into names (as of the last Open).
    const QStringList& FieldList() const { return m_fieldList; }

    // Reads the select (in a read-only transaction of its own) and fills the entries. Errors of
    // the select (no database, bad SQL) reach the caller; the box is closed then.
    virtual void Open();
    // The same with rows given instead of the select (a temporary table's rows, a fixed list).
    void Open(RecordData rows);
    // Drops rows and entries.
    virtual void Close();
    // Close, then Open.
    void Refresh();
    bool Active() const;
    void setActive(bool active);

    // The box's own rows (empty and closed while the box is closed).
    const RecordSet& rows() const { return *m_rows; }
    // The entry text of a row (as the box shows it).
    QString entryText(int row) const;

protected:
    RecordSet& rowSet() { return *m_rows; }
    // Runs after the entries were filled (the data-aware box shows its field's entry).
    virtual void afterOpen() {}

private:
    void fill();
    QStringList splitFields() const;

    db::Database* m_database = nullptr;
    QString m_sql;
    db::Params m_params;
    QString m_displayedFields;
    QStringList m_fieldList;
    std::unique_ptr<RecordSet> m_rows;
};

} // namespace qel
