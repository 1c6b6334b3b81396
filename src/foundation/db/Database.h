#pragma once

#include "foundation/db/Trace.h"

#include <QString>

namespace Firebird { class IAttachment; }

namespace qel::db {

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
    bool isUsable() const;
    const ConnectParams& params() const { return m_params; }

    // The SQL monitor's hook: sees every statement this connection sends, or nothing when unset.
    void setTraceHook(TraceHook hook) { m_trace = std::move(hook); }
    void trace(const TraceEvent& event) const;
    bool isTraced() const { return static_cast<bool>(m_trace); }

    Firebird::IAttachment* handle() const;

private:
    void connect(const ConnectParams& params, bool createNew, int pageSize);

    Firebird::IAttachment* m_attachment = nullptr;
    ConnectParams m_params;
    TraceHook m_trace;
};

} // namespace qel::db
