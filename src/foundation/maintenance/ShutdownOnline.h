#pragma once

#include "foundation/db/Services.h"

#include <QString>

namespace qel {

namespace db { class Database; }

// The service target for the current connection settings: embedded without a server name,
// otherwise the SQL host, always as SYSDBA with the connection file's password. A host
// written with a colon ("server:3050") is cut before the colon.
db::ServiceTarget SetCommonProperties(bool embedded, const QString& sqlHost, const QString& dbPassword);

// The service target of a seat that does the work itself: on a server as the login of its live
// connection (user, password and role: an administrator by RDB$ADMIN is one only in that role),
// embedded or without a live connection `target` unchanged.
db::ServiceTarget AsSeatsLogin(db::ServiceTarget target, const db::Database& live);

// The path of the connection's database as the server sees it ("host:" or "host/port:" removed).
QString ServerSidePath(const QString& connectionString);

// Forced shutdown of the connection's database (other attachments end at once). False on any error.
bool ShutDown(db::Database& connection, const db::ServiceTarget& target);

// Brings the connection's database online again and reconnects the connection when it was
// cut off. Errors reach the caller.
bool BringOnline(db::Database& connection, const db::ServiceTarget& target);

} // namespace qel
