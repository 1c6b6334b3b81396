#pragma once

#include <QString>

namespace qel::db { class Database; }

namespace qel::structure {

// What the comparer needs to know about the data of the database it adapts: whether a
// NOT NULL column can be added or set without failing on existing rows.
class DataProbe {
public:
    virtual ~DataProbe() = default;
    virtual bool hasRows(const QString& table) = 0;
    virtual bool hasNulls(const QString& table, const QString& column) = 0;
};

// Asks the database itself, each question in a short read-only transaction. Table and
// column names come from the database's own system tables and are quoted.
class DatabaseProbe : public DataProbe {
public:
    explicit DatabaseProbe(db::Database& database) : m_database(database) {}
    bool hasRows(const QString& table) override;
    bool hasNulls(const QString& table, const QString& column) override;

private:
    bool anyRow(const QString& sql);
    db::Database& m_database;
};

} // namespace qel::structure
