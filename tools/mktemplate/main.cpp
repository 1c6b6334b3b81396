// Builds a template database: creates a new database file, runs the ordered SQL files of one
// schema folder against it and loads the catalog rows of its data/ folder. Written to a
// temporary name and renamed at the end, so an interrupted build never leaves a half-made
// template behind.

#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/ScriptSplitter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

using namespace qel;

namespace {

// Matches isql client commands the server would not take: SET SQL DIALECT, SET NAMES, SET AUTODDL
// and COMMIT. Case is ignored and leading whitespace is allowed. "set names UTF8" matches;
// "COMMITTED" does not, because of the word boundary.
bool isClientCommand(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)|COMMIT\\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

void runFile(db::Database& database, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 kann nicht gelesen werden.").arg(path));
    const QString script = QString::fromUtf8(file.readAll());
    // Statements run in script order; statement.line is kept only for error messages.
    for (const ScriptStatement& statement : splitScript(script)) {
        if (isClientCommand(statement.text))
            continue;
        try {
            // Every statement in its own transaction, as isql's autoddl does: later
            // statements may use what earlier ones defined.
            db::Transaction transaction(database);
            db::Statement(transaction, statement.text).execute();
            transaction.commit();
        } catch (const Error& e) {
            // Prefixes the server's message with the file name and the statement's line, as
            // "schema.sql:42: …".
            throw Error(QStringLiteral("%1:%2: %3").arg(QFileInfo(path).fileName()).arg(statement.line).arg(e.message()));
        }
    }
}

// Shipped report definitions: one row per file (name = file name without ".fr3", LFD 0).
void loadReports(db::Database& database, const QDir& folder)
{
    // All reports are written in one transaction. The procedure returns the row's key, and the
    // update then stores the file's text as the definition.
    db::Transaction transaction(database);
    db::Statement write(transaction, QStringLiteral("select ID_REP from P_WRITE_FREPORT(?, ?, ?, ?)"));
    db::Statement update(transaction, QStringLiteral("update T_FR_REPORTS set DEF = ?, STAND = current_timestamp where ID_REP = ?"));
    // Files in name order, so the reports are always written in the same order.
    for (const QString& name : folder.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("%1 kann nicht gelesen werden.").arg(file.fileName()));
        // The name is the part before the last dot, in upper case: "rechnung.fr3" gives
        // "RECHNUNG", "a.b.fr3" gives "A.B".
        const QString repName = QFileInfo(name).completeBaseName().toUpper();
        db::ResultSet key = write.open({repName, repName, QStringLiteral("Programm"), QStringLiteral("mitgeliefert")});
        // The key is 0 when the procedure returns no row.
        const qint64 id = key.next() ? key.value(0).toInt64() : 0;
        // The result set is closed before the update runs in the same transaction.
        key.close();
        update.execute({QString::fromUtf8(file.readAll()), id});
    }
    transaction.commit();
}

// One line of a data file: fields separated by ';', a field in double quotes may hold ';' and
// doubled quotes. Empty fields are NULL.
QStringList splitDataLine(const QString& line)
{
    // Example: `a;"b;c";"x ""y""";` gives a, b;c, x "y" and an empty last field. A quote in the
    // middle of a field also switches quoting: ab"c;d"e gives abc;de.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so n separators give n+1 fields, and an empty line gives one
    // empty field.
    fields << field;
    return fields;
}

// Loads data/<TABLE>.csv (first line: the column names) into the table, all rows in one
// transaction through one prepared insert.
void loadDataFile(db::Database& database, const QString& path)
{
    // The table and column names are pasted into the SQL text rather than bound, so only
    // upper-case identifiers are let through.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("%1 kann nicht gelesen werden.").arg(path));
    const QString table = QFileInfo(path).completeBaseName();
    // Text mode turns CRLF into '\n'. Only blank lines at the end are dropped; a blank line in the
    // middle is a one-field row.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return;
    const QStringList columns = splitDataLine(lines.takeFirst());
    for (const QString& name : columns + QStringList{table}) {
        if (!identifier.match(name).hasMatch())
            throw Error(QStringLiteral("%1: ungültiger Name %2").arg(QFileInfo(path).fileName(), name));
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db::Transaction transaction(database);
    db::Statement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(table, columns.join(u','), marks.join(u',')));
    int lineNo = 1;
    for (const QString& line : std::as_const(lines)) {
        ++lineNo;
        const QStringList fields = splitDataLine(line);
        if (fields.size() != columns.size())
            throw Error(QStringLiteral("%1:%2: %3 Felder statt %4")
                            .arg(QFileInfo(path).fileName()).arg(lineNo).arg(fields.size()).arg(columns.size()));
        db::Params values;
        for (const QString& field : fields)
            values.push_back(field.isEmpty() ? Value() : Value(field));
        insert.execute(values);
    }
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: qel_mktemplate <schema folder> <template file> [report folder]\n");
        return 2;
    }
    const QDir folder(args.at(1));
    const QString target = QFileInfo(args.at(2)).absoluteFilePath();
    // Everything is built under "<target>.building"; the target is touched only once the build has
    // succeeded.
    const QString temporary = target + QStringLiteral(".building");
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Clears a temporary left over from an earlier interrupted run, since create() needs a new
    // file.
    QFile::remove(temporary);

    try {
        {
            db::Database database;
            db::ConnectParams params;
            params.database = temporary;
            database.create(params, 8192);
            // Schema files run in name order, so a numeric prefix sets the order of the DDL.
            const QStringList files = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
            for (const QString& name : files)
                runFile(database, folder.filePath(name));
            // Catalog data is loaded only after all tables exist.
            const QDir data(folder.filePath(QStringLiteral("data")));
            for (const QString& name : data.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
                loadDataFile(database, data.filePath(name));
            if (args.size() == 4)
                loadReports(database, QDir(args.at(3)));
            database.detach();
        }
        // The old template is removed first so the rename can take its name.
        QFile::remove(target);
        if (!QFile::rename(temporary, target))
            throw Error(QStringLiteral("%1 kann nicht angelegt werden.").arg(target));
    } catch (const Error& e) {
        // Any failure removes the temporary, prints the message and exits with 1.
        QFile::remove(temporary);
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
