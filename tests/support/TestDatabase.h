#pragma once

#include "QtPrinters.h"
#include "foundation/db/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel::test {

enum class Template { Main, Objects, User, Fibu };

// The template file the build made for a kind of database.
QString templatePath(Template kind);
// A file of the shared test data (the SEPA schemas, ...).
QString testDataPath(const QString& relative);

// A database copied from a template into a temporary folder of its own and opened
// embedded; removed with the object. Each test gets its own files, so tests run in parallel.
// The folder and file are handed to the test server's account (shareWithServer), so that a
// test can reach them through the server too.
class TestDatabase {
public:
    explicit TestDatabase(Template kind = Template::Main);
    ~TestDatabase();

    db::Database& db() { return m_db; }
    const QString& path() const { return m_path; }
    const QTemporaryDir& folder() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    db::Database m_db;
};

// Attaches `seat` to the database file at `path` through the test server, as a second seat
// of an installation does (check serverAddress() first and skip without it). The file is
// handed to the server's account first (shareWithServer).
void attachThroughServer(db::Database& seat, const QString& path);

// A login of the test server that is neither SYSDBA nor a database's owner, as the seats of an
// installation whose administrator gave each user a login of their own: `name` with this
// process's number appended (tests running side by side share the server's users). The user is
// made when a seat first attaches as it; the name goes to attachThroughServerAs, also in a
// child process.
QString serverLogin(const QString& name);
// The password and the role a login of serverLogin attaches with (for a connection file).
QString serverLoginPassword(const QString& login);
QString serverLoginRole();

// Attaches `seat` to the database file at `path` through the test server as `login` (from
// serverLogin) with the role an administrator gives the program's users: every table, view,
// procedure, function, sequence and exception of the database that the database does not grant
// every login already (check serverAddress() first and skip without it).
void attachThroughServerAs(db::Database& seat, const QString& path, const QString& login);

// Fixture for tests against the main database.
class DatabaseTest : public ::testing::Test {
protected:
    db::Database& db() { return m_database.db(); }
    TestDatabase m_database{Template::Main};
};

} // namespace qel::test
