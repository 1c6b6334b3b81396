// Start of the program. Until the main window exists, this opens a plain window that shows
// the program connected to its embedded main database.

#include "core/Error.h"
#include "db/Database.h"
#include "sql/SqlHelpers.h"
#include "ui/Prompter.h"
#include "ui/QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>

using namespace qel;

namespace {

QString homeFolder()
{
    const QString env = qEnvironmentVariable("QEL_HOME");
    if (!env.isEmpty())
        return env;
    return QDir::homePath() + QStringLiteral("/.local/share/qel");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    QtPrompter qtPrompter;
    setPrompter(&qtPrompter);

    const QString dbFolder = homeFolder() + QStringLiteral("/DB");
    QDir().mkpath(dbFolder);
    const QString dbFile = dbFolder + QStringLiteral("/QEL.FDB");
    const QString templateFile = QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB");

    QLabel window;
    window.setWindowTitle(QStringLiteral("QEL"));
    window.setMinimumSize(480, 160);
    window.setAlignment(Qt::AlignCenter);
    db::Database database;
    try {
        if (!QFile::exists(dbFile) && !QFile::copy(templateFile, dbFile))
            throw Error(QStringLiteral("Die Datenbank %1 kann nicht aus der Vorlage %2 angelegt werden.").arg(dbFile, templateFile));
        QFile::setPermissions(dbFile, QFile::ReadOwner | QFile::WriteOwner);
        db::ConnectParams params;
        params.database = dbFile;
        database.attach(params);
        const QString version = GetIBSQLResult(database, QStringLiteral("DBVERSION"),
                                               QStringLiteral("select DBVERSION from T_DB_VERSION")).toString();
        window.setText(QStringLiteral("Verbunden mit %1\nDatenbank-Version: %2").arg(dbFile, version));
    } catch (const Error& e) {
        window.setText(QStringLiteral("Keine Verbindung zur Datenbank:\n%1").arg(e.message()));
    }
    window.show();
    return app.exec();
}
