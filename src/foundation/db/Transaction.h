#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Firebird { class ITransaction; }

namespace qel::db {

class Database;

// A transaction that rolls back unless committed. Read-committed (record versions, no wait)
// by default: a row another seat holds is reported at once instead of blocking the window.
class Transaction {
public:
    // Snapshot: read-only, and every statement sees the database as it was at the start
    // (a consistent extract over many tables).
    enum class Mode { ReadWrite, ReadOnly, Snapshot };

    explicit Transaction(Database& db, Mode mode = Mode::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    // The first phase of a commit over several databases: after it the transaction can no
    // longer fail to commit. The description is kept with it while it waits (in limbo).
    void prepare(const QByteArray& description);
    // Lets go of a prepared transaction without ending it: it stays in limbo for the next
    // attachment to end (see TwoPhaseCommit), instead of being rolled back here. On a server
    // this cuts the database's connection (Database::cutConnection).
    void leaveInLimbo();
    bool isActive() const { return m_handle != nullptr; }
    // The transaction's number in its database.
    qint64 id() const;
    Mode mode() const { return m_mode; }

    Database& database() const { return m_db; }
    Firebird::ITransaction* handle() const;

private:
    Database& m_db;
    Mode m_mode;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace qel::db
