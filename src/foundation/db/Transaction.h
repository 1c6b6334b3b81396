#pragma once

namespace Firebird { class ITransaction; }

namespace qel::db {

class Database;

// A transaction that rolls back unless committed. Read-committed (record versions, no wait)
// by default: a row another seat holds is reported at once instead of blocking the window.
class Transaction {
public:
    enum class Mode { ReadWrite, ReadOnly };

    explicit Transaction(Database& db, Mode mode = Mode::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_handle != nullptr; }
    Mode mode() const { return m_mode; }

    Database& database() const { return m_db; }
    Firebird::ITransaction* handle() const;

private:
    Database& m_db;
    Mode m_mode;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace qel::db
