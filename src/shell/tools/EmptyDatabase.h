#pragma once

#include "shell/tools/ToolsEnvironment.h"

#include "foundation/db/Services.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace qel {

// Replacing the main database by an empty one of the template's structure.
struct EmptyDatabaseRequest {
    db::ServiceTarget target;
    QString database;         // the main database as the server (or, embedded, this machine) sees it
    QString templateDatabase; // the main template, likewise
    QString backupFolder;     // likewise, with delimiter: the safety copy goes there
    QString namePart = QStringLiteral("QEL"); // the backup name of the settings (BACKUPFILE)
    QDateTime now = QDateTime::currentDateTime();
};

struct EmptyDatabaseResult {
    bool emptied = false;  // the database is now the template's empty structure
    QString safetyFile;    // the copy of the database as it was (as the server sees it)
    QString failure;       // what went wrong; empty when nothing did
};

// 1. keeps SORTTYPE, BLOBTYPE and DB_UPDATES of T_DB_VERSION, 2. backs up the template into a
// transfer file beside the backups, 3. restores that over the main database the way every
// restore does: a safety copy of the database first (without one only after the user's Yes),
// nobody attached meanwhile, the safety copy offered back when the restore fails, 4. attaches
// `connection` again, 5. writes the kept values back. Embedded and through a server alike:
// the server builds the new database file itself. Every step is logged through `log`.
// Errors before anything was replaced reach the caller as qel::Error with the database as
// it was; later ones are reported in the result.
EmptyDatabaseResult EmptyMainDatabase(db::Database& connection, const EmptyDatabaseRequest& request,
                                      const std::function<void(const QString&)>& log = {});

// "Leere Datenbank erstellen": the warning, the empty database in the current connection
// mode (backups to the manual backup folder), then "Das Programm wird jetzt beendet, bitte
// starten Sie es neu!" and the main window closes. False when the user declined or it failed
// (the failure was shown).
bool CreateEmptyDatabase(const ToolsEnvironment& env);

} // namespace qel
