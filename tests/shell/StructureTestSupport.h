#pragma once

// Shared by the structure comparer tests: empty databases made from DDL snippets in
// temporary folders, reached embedded or through the test server, and row snapshots that
// show no data got lost.

#include "TestDatabase.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Services.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/ScriptSplitter.h"
#include "shell/structure/SchemaModel.h"
#include "shell/structure/SchemaReader.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ibase.h>

namespace qel::structtest {

// The test server as "host/port", empty when the test script started none.
inline QString serverAddress()
{
    return qEnvironmentVariable("QEL_TEST_SERVER");
}

inline constexpr const char* NoServerMessage =
    "Kein Firebird-Server auf 127.0.0.1 gestartet (QEL_TEST_SERVER leer): "
    "die Server-Variante dieses Tests wird übersprungen.";

// Runs an isql-style script, each statement committed on its own as isql's autoddl does.
inline void runScript(db::Database& database, const QString& script)
{
    for (const ScriptStatement& s : splitScript(script)) {
        db::Transaction tx(database);
        db::Statement(tx, s.text).execute();
        tx.commit();
    }
}

// An empty database made once per test run; copying it is much faster than creating anew.
// Its writes are not forced to disk: the tests commit many small DDL statements and keep
// nothing once they end.
inline QString blankDatabase()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("blank.fdb"));
        {
            db::Database database;
            db::ConnectParams params;
            params.database = file;
            database.create(params);
        }
        db::ServiceManager service(db::ServiceTarget{});
        service.run(db::ServiceRequest(isc_action_svc_properties)
                        .text(isc_spb_dbname, file)
                        .byte(isc_spb_prp_write_mode, isc_spb_prp_wm_async));
        return file;
    }();
    return path;
}

// A new, empty database file in a folder of its own, opened embedded.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& script = {})
    {
        m_path = m_dir.filePath(QStringLiteral("scratch.fdb"));
        if (!QFile::copy(blankDatabase(), m_path))
            throw Error(QStringLiteral("Leere Datenbank %1 kann nicht kopiert werden.").arg(m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        db::ConnectParams params;
        params.database = m_path;
        m_db.attach(params);
        if (!script.isEmpty())
            runScript(m_db, script);
    }

    db::Database& db() { return m_remote.isConnected() ? m_remote : m_db; }
    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // From now on reached through the server only (the embedded attachment lets go of the file).
    void reachThroughServer()
    {
        m_db.detach();
        test::attachThroughServer(m_remote, m_path);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    db::Database m_db;
    db::Database m_remote;
};

// Every row of every table, as text, with the columns the table has now: taken before an
// adaption and again after it (with the same columns), the two must be equal.
struct Snapshot {
    std::map<QString, QStringList> columns; // table -> columns
    std::map<QString, QStringList> rows; // table -> rows, sorted
};

inline QStringList readRows(db::Database& database, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    QStringList rows;
    db::Transaction tx(database, db::Transaction::Mode::ReadOnly);
    db::Statement statement(tx, QStringLiteral("select %1 from \"%2\"").arg(quoted.join(QLatin1Char(',')), table));
    db::ResultSet rs = statement.open();
    while (rs.next()) {
        QStringList values;
        for (int i = 0; i < rs.columnCount(); ++i)
            values << (rs.value(i).isEmpty() ? QStringLiteral("<null>") : rs.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

inline Snapshot takeSnapshot(db::Database& database)
{
    Snapshot snapshot;
    const structure::Schema schema = structure::readSchema(database);
    for (const auto& [name, table] : schema.tables) {
        QStringList columns;
        for (const structure::Column& c : table.columns)
            if (!c.isComputed() && !c.type.isBlob())
                columns << c.name;
        if (columns.isEmpty())
            continue;
        snapshot.columns[name] = columns;
        snapshot.rows[name] = readRows(database, name, columns);
    }
    return snapshot;
}

// The same tables and columns read again.
inline Snapshot retake(db::Database& database, const Snapshot& before)
{
    Snapshot after;
    after.columns = before.columns;
    for (const auto& [table, columns] : before.columns)
        after.rows[table] = readRows(database, table, columns);
    return after;
}

inline int rowCount(const Snapshot& snapshot)
{
    int n = 0;
    for (const auto& [table, rows] : snapshot.rows)
        n += int(rows.size());
    return n;
}

} // namespace qel::structtest
