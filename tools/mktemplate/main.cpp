// Builds a template database: creates a new database file and runs the ordered SQL files
// of one schema folder against it. Written to a temporary name and renamed at the end, so
// an interrupted build never leaves a half-made template behind.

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
            throw Error(QStringLiteral("%1:%2: %3").arg(QFileInfo(path).fileName()).arg(statement.line).arg(e.message()));
        }
    }
}

// Shipped report definitions: one row per file (name = file name without ".fr3", LFD 0).
void loadReports(db::Database& database, const QDir& folder)
{
    db::Transaction transaction(database);
    db::Statement write(transaction, QStringLiteral("select ID_REP from P_WRITE_FREPORT(?, ?, ?, ?)"));
    db::Statement update(transaction, QStringLiteral("update T_FR_REPORTS set DEF = ?, STAND = current_timestamp where ID_REP = ?"));
    for (const QString& name : folder.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("%1 kann nicht gelesen werden.").arg(file.fileName()));
        const QString repName = QFileInfo(name).completeBaseName().toUpper();
        db::ResultSet key = write.open({repName, repName, QStringLiteral("Programm"), QStringLiteral("mitgeliefert")});
        const qint64 id = key.next() ? key.value(0).toInt64() : 0;
        key.close();
        update.execute({QString::fromUtf8(file.readAll()), id});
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
    const QString temporary = target + QStringLiteral(".building");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(temporary);

    try {
        {
            db::Database database;
            db::ConnectParams params;
            params.database = temporary;
            database.create(params, 8192);
            const QStringList files = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
            for (const QString& name : files)
                runFile(database, folder.filePath(name));
            if (args.size() == 4)
                loadReports(database, QDir(args.at(3)));
            database.detach();
        }
        QFile::remove(target);
        if (!QFile::rename(temporary, target))
            throw Error(QStringLiteral("%1 kann nicht angelegt werden.").arg(target));
    } catch (const Error& e) {
        QFile::remove(temporary);
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
