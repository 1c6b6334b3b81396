#pragma once

#include <QString>
#include <memory>

namespace qel {

class RecordSet;
class TADBs;

// A table object on the temporary database, as the report module binds it (ATAB, ATAB2):
// a table name and a RecordSet that holds the table's rows while it is open. The rows are a
// copy: replacing the table leaves them as they were until the next open().
class TempTable {
public:
    explicit TempTable(TADBs& owner, const QString& tableName = {});
    ~TempTable();
    TempTable(const TempTable&) = delete;
    TempTable& operator=(const TempTable&) = delete;

    const QString& tableName() const { return m_name; }
    // Closes the table object first when the name changes.
    void setTableName(const QString& name);
    bool exists() const;

    // Reads the table's current rows into data(), also when already open (then anew).
    // qel::Error when there is no table name or no such table.
    void open();
    void close();
    bool isOpen() const;
    // The same RecordSet for the object's whole life (models and report datasets keep it).
    // Its rows can be edited; applyUpdates() writes the changes to the table.
    RecordSet& data() { return *m_data; }
    const RecordSet& data() const { return *m_data; }

private:
    TADBs& m_owner;
    QString m_name;
    std::unique_ptr<RecordSet> m_data;
};

} // namespace qel
