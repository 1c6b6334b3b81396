#pragma once

#include <QHash>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// Where a grid keeps its column layout per user and module name.
class GridLayoutStore {
public:
    virtual ~GridLayoutStore() = default;
    // The stored layout text; empty when none is stored or it cannot be read.
    virtual QString read(const QString& user, const QString& module) = 0;
    // False when it could not be stored (the grid goes on with its layout in memory).
    virtual bool write(const QString& user, const QString& module, const QString& layout) = 0;
};

// A store in memory (tests, and grids that keep no layout across runs).
class MemoryGridLayoutStore final : public GridLayoutStore {
public:
    QString read(const QString& user, const QString& module) override;
    bool write(const QString& user, const QString& module, const QString& layout) override;
    int writeCount() const { return m_writes; }

private:
    QHash<QString, QString> m_values;
    int m_writes = 0;
};

// The per-user values of the main database (ReadUsrParam / WriteUsrParam), user and
// module name upper-cased. Reading never fails (errors give an empty text); a failed write
// returns false.
class DbGridLayoutStore final : public GridLayoutStore {
public:
    explicit DbGridLayoutStore(db::Database& database) : m_db(database) {}
    QString read(const QString& user, const QString& module) override;
    bool write(const QString& user, const QString& module, const QString& layout) override;

private:
    db::Database& m_db;
};

// Whether a stored per-user value is a grid layout text (see encodeGridLayout): the same
// table holds other values of the user (the last member, the last club, ...), which are no
// layouts.
bool isGridLayoutText(const QString& text);

// Deletes the stored grid layouts of a user (user name as the store keeps it, upper-cased)
// from the per-user values, and only those. Returns how many were deleted.
int DeleteStoredGridLayouts(db::Transaction& transaction, const QString& user);

} // namespace qel
