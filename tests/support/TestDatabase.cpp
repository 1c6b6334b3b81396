#include "TestDatabase.h"
#include "ServerFiles.h"
#include "TestInstallation.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>

namespace qel::test {

QString templatePath(Template kind)
{
    const QString dir = qEnvironmentVariable("QEL_TEMPLATE_DIR", QStringLiteral(QEL_BUILD_TEMPLATE_DIR));
    switch (kind) {
    case Template::Main: return dir + QStringLiteral("/TEMPLATE.FDB");
    case Template::Objects: return dir + QStringLiteral("/QEL_OBJECTS_TEMPLATE.FDB");
    case Template::User: return dir + QStringLiteral("/USR_TEMPLATE.FDB");
    case Template::Fibu: return dir + QStringLiteral("/FIBU/FBTEMPLATE.FDB");
    }
    return {};
}

TestDatabase::TestDatabase(Template kind)
{
    const QString source = templatePath(kind);
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, m_path))
        throw Error(QStringLiteral("Vorlage %1 fehlt (QEL_TEMPLATE_DIR gesetzt?)").arg(source));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    // Ready for a second seat through the server, whichever way the test attaches it.
    shareWithServer(m_path);
    db::ConnectParams params;
    params.database = m_path;
    m_db.attach(params);
}

TestDatabase::~TestDatabase() = default;

QString testDataPath(const QString& relative)
{
    return qEnvironmentVariable("QEL_TESTDATA_DIR", QStringLiteral(QEL_SOURCE_TESTDATA_DIR)) + QLatin1Char('/') + relative;
}

void attachThroughServer(db::Database& seat, const QString& path)
{
    shareWithServer(path);
    db::ConnectParams params;
    params.database = serverAddress() + QLatin1Char(':') + path;
    params.password = serverPassword();
    seat.attach(params);
}

namespace {

const QString SeatRole = QStringLiteral("QEL_ARBEITSPLATZ");

QString loginPassword(const QString& login)
{
    return QStringLiteral("Kw-") + login.toLower();
}

bool hasRow(db::Database& database, const QString& sql, const db::Params& params)
{
    db::Transaction t(database, db::Transaction::Mode::ReadOnly);
    db::Statement select(t, sql);
    db::ResultSet rows = select.open(params);
    return rows.next();
}

// What the role is granted: each kind of object by the statement that grants it, for the objects
// that PUBLIC holds no right on.
const QString GrantEverything = QStringLiteral(R"(execute block as
declare variable n varchar(63);
begin
  for select trim(R.RDB$RELATION_NAME) from RDB$RELATIONS R where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0
      and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$RELATION_NAME = R.RDB$RELATION_NAME
                      and P.RDB$USER = 'PUBLIC') into :n do
    execute statement 'grant all on "' || n || '" to role %1';
  for select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0
      and RDB$PACKAGE_NAME is null into :n do
    execute statement 'grant execute on procedure "' || n || '" to role %1';
  for select trim(RDB$FUNCTION_NAME) from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0
      and RDB$PACKAGE_NAME is null into :n do
    execute statement 'grant execute on function "' || n || '" to role %1';
  for select trim(RDB$PACKAGE_NAME) from RDB$PACKAGES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 into :n do
    execute statement 'grant execute on package "' || n || '" to role %1';
  for select trim(G.RDB$GENERATOR_NAME) from RDB$GENERATORS G where coalesce(G.RDB$SYSTEM_FLAG, 0) = 0
      and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$RELATION_NAME = G.RDB$GENERATOR_NAME
                      and P.RDB$USER = 'PUBLIC') into :n do
    execute statement 'grant usage on sequence "' || n || '" to role %1';
  for select trim(RDB$EXCEPTION_NAME) from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 into :n do
    execute statement 'grant usage on exception "' || n || '" to role %1';
end)");

} // namespace

QString serverLogin(const QString& name)
{
    return QStringLiteral("%1_%2").arg(name.toUpper()).arg(QCoreApplication::applicationPid());
}

QString serverLoginPassword(const QString& login)
{
    return loginPassword(login);
}

QString serverLoginRole()
{
    return SeatRole;
}

void attachThroughServerAs(db::Database& seat, const QString& path, const QString& login)
{
    {
        db::Database administrator;
        attachThroughServer(administrator, path);
        QStringList statements;
        if (!hasRow(administrator, QStringLiteral("select 1 from SEC$USERS where SEC$USER_NAME = ?"), {login}))
            statements << QStringLiteral("create or alter user %1 password '%2' using plugin Srp").arg(login, loginPassword(login));
        if (!hasRow(administrator, QStringLiteral("select 1 from RDB$ROLES where RDB$ROLE_NAME = ?"), {SeatRole}))
            statements << QStringLiteral("create role %1").arg(SeatRole) << GrantEverything.arg(SeatRole);
        if (!hasRow(administrator, QStringLiteral("select 1 from RDB$USER_PRIVILEGES where RDB$USER = ? and RDB$RELATION_NAME = ?"),
                    {login, SeatRole}))
            statements << QStringLiteral("grant %1 to user %2").arg(SeatRole, login);
        for (const QString& sql : statements) {
            db::Transaction t(administrator);
            db::Statement(t, sql).execute();
            t.commit();
        }
    }
    db::ConnectParams params;
    params.database = serverAddress() + QLatin1Char(':') + path;
    params.user = login;
    params.password = loginPassword(login);
    params.role = SeatRole;
    seat.attach(params);
}

} // namespace qel::test
