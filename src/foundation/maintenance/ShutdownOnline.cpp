/*
 * Builds service-manager targets from the connection settings and uses them to shut down a
 * connection's database or bring it online, addressing the database by the path the server sees.
 * ShutDown turns errors into false; BringOnline lets them through and reattaches around the online
 * step.
 */
#include "foundation/maintenance/ShutdownOnline.h"

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"

#include <QRegularExpression>

namespace qel {

db::ServiceTarget SetCommonProperties(bool embedded, const QString& sqlHost, const QString& dbPassword)
{
    db::ServiceTarget target;
    target.embedded = embedded;
    target.user = QStringLiteral("SYSDBA");
    target.password = dbPassword;
    if (!embedded)
        target.host = sqlHost.section(QLatin1Char(':'), 0, 0);
    return target;
}

db::ServiceTarget AsSeatsLogin(db::ServiceTarget target, const db::Database& live)
{
    if (target.embedded || !live.isConnected() || !live.isRemote())
        return target;
    target.user = live.params().user;
    target.password = live.params().password;
    target.role = live.params().role;
    return target;
}

QString ServerSidePath(const QString& connectionString)
{
    // "host:path" and "host/port:path"; a lone drive letter ("C:\...") is part of the path.
    static const QRegularExpression prefix(QStringLiteral("^[^:/\\\\]{2,}(/[0-9A-Za-z_]+)?:"));
    // Only a prefix of two or more characters counts as a host: "dbhost/3050:/data/x.fdb" gives
    // "/data/x.fdb", while "C:\data\x.fdb" stays whole.
    QString path = connectionString;
    return path.remove(prefix);
}

bool ShutDown(db::Database& connection, const db::ServiceTarget& target)
{
    try {
        db::ServiceManager service(target);
        service.shutdown(ServerSidePath(connection.params().database), 0);
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool BringOnline(db::Database& connection, const db::ServiceTarget& target)
{
    // Copied before detach, so both attaches use the same settings.
    const db::ConnectParams params = connection.params();
    if (!connection.isUsable()) {
        // The administrator may attach to a database in maintenance state.
        try {
            connection.detach();
        } catch (const DbError&) {
        }
        connection.attach(params);
    }
    {
        // Scoped so that the service connection ends before the connection is attached again.
        db::ServiceManager service(target);
        service.bringOnline(ServerSidePath(params.database));
    }
    if (!connection.isUsable())
        connection.attach(params);
    return true;
}

} // namespace qel
