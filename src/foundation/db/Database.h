#pragma once

#include "foundation/db/Trace.h"

#include <QDateTime>
#include <QString>

namespace Firebird { class IAttachment; }

namespace qel {
class DbError;
}

namespace qel::db {

class Database;

// Looks after connections that go together (the program's databases on one server): told when
// one is found broken, and asked to connect the broken ones again before new work starts.
class ConnectionKeeper {
public:
    virtual ~ConnectionKeeper() = default;
    // A call on `database` failed because its attachment is gone.
    virtual void connectionLost(Database& database) = 0;
    // One try to connect every broken connection of the keeper again; throws the failure.
    virtual void reconnect() = 0;
    // `database` is destroyed: the keeper lets go of it.
    virtual void forget(Database& database) = 0;
};

// Where and as whom to connect. `database` is a file path (embedded), "host:path" or
// "host/port:path" (server), exactly as Firebird reads it.
struct ConnectParams {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    // Pages of the database's cache, set in its header at attach (bounded by BoundedPageBuffers);
    // 0 leaves the database's own. A user who may not set it (not SYSDBA or owner) attaches without.
    int pageBuffers = 0;
};

// One attachment to a Firebird database, always with the UTF8 connection character set.
// Detaches when destroyed; transactions and statements must not outlive it.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void attach(const ConnectParams& params);
    // Creates a new database file with the given page size and UTF8 as its default character set.
    void create(const ConnectParams& params, int pageSize = 8192);
    void detach();
    bool isConnected() const { return m_attachment != nullptr; }
    // Whether the server still answers on this attachment (false after a forced shutdown).
    bool isUsable();
    const ConnectParams& params() const { return m_params; }

    // --- A connection that breaks off ------------------------------------------------------------
    // Without a keeper a broken attachment stays as it is (embedded databases). With one, a call
    // whose failure says the attachment is gone marks the connection lost and tells the keeper;
    // the next transaction begun on it has the keeper connect it again first.
    void setKeeper(ConnectionKeeper* keeper) { m_keeper = keeper; }
    ConnectionKeeper* keeper() const { return m_keeper; }
    // The connection was found broken and is not connected again yet.
    bool isLost() const { return m_lost; }
    void noteFailure(const DbError& failure);
    // Before new work: a lost connection is connected again through its keeper (one try), or
    // the failure is thrown.
    void recoverIfLost();
    // Lets go of the attachment (broken or not) and attaches again with the same parameters.
    void reattach();
    // Lets go of the attachment and counts as lost until it is connected again.
    void abandon();
    // Reached through a server ("host:path", "host/port:path"), not embedded.
    bool isRemote() const;
    // Ends the connection from this side without ending its transactions: the server keeps a
    // prepared one in limbo (a server's client rolls back every transaction it lets go of on a
    // working connection). Counts as lost: new work connects again first (through its keeper).
    void cutConnection();
    // Counts the attachments made by this object: a statement prepared on an earlier one is
    // refused instead of being sent on the new one.
    quint64 generation() const { return m_generation; }
    // When the database file was created (a restore creates it anew), as the server keeps it;
    // invalid when it could not be read.
    const QDateTime& createdAt() const { return m_createdAt; }

    // The SQL monitor's hook: sees every statement this connection sends, or nothing when unset.
    void setTraceHook(TraceHook hook) { m_trace = std::move(hook); }
    void trace(const TraceEvent& event) const;
    bool isTraced() const { return static_cast<bool>(m_trace); }

    Firebird::IAttachment* handle() const;

private:
    void connect(const ConnectParams& params, bool createNew, int pageSize);
    void readCreationTime();
    void dropAttachment();
    // Counts as lost from now on; the keeper hears it once.
    void markLost();

    Firebird::IAttachment* m_attachment = nullptr;
    ConnectParams m_params;
    TraceHook m_trace;
    ConnectionKeeper* m_keeper = nullptr;
    bool m_lost = false;
    quint64 m_generation = 0;
    QDateTime m_createdAt;
};

} // namespace qel::db
