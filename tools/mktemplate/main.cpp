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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qel_mktemplate <schema folder> <template file>\n");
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
