/*
 * Replaces the main database with an empty copy of its template, keeping three version columns
 * across the swap. EmptyMainDatabase reads those columns, backs up the template into a transfer
 * file, restores that file over the main database through the shared restore flow, removes the
 * transfer file and writes the columns back. CreateEmptyDatabase is the menu flow around it: it
 * warns the user, builds the request from the application state, shows the outcome and closes the
 * main window on success.
 */
#include "shell/tools/EmptyDatabase.h"

#include "shell/backup/BackupNames.h"
#include "shell/backup/BackupService.h"
#include "shell/backup/RestoreFlow.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/Database.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QFile>

namespace qel {

namespace {

// With no log given, the message is dropped.
void say(const std::function<void(const QString&)>& log, const QString& line)
{
    if (log)
        log(line);
}

} // namespace

EmptyDatabaseResult EmptyMainDatabase(db::Database& connection, const EmptyDatabaseRequest& request,
                                      const std::function<void(const QString&)>& log)
{
    // Checked first so that nothing is backed up or replaced for a closed connection.
    if (!connection.isConnected())
        throw Error(QStringLiteral("Datenbank nicht geöffnet!"));
    // Read before the restore, which replaces the table; they are written back only when all three
    // values came back (see below).
    VarArray kept;
    GetIBSQLResults(connection, QStringLiteral("SORTTYPE,BLOBTYPE,DB_UPDATES"),
                    QStringLiteral("select SORTTYPE, BLOBTYPE, DB_UPDATES from T_DB_VERSION"), kept);

    // The template reaches the server as a backup of itself; the server makes the new file.
    const QString transfer = request.backupFolder + QStringLiteral("LEER_%1_%2.GBK")
                                                        .arg(BackupDatePart(request.now.date()), BackupTimePart(request.now.time()));
    // The transfer file is named "LEER_<date>_<time>.GBK" in the backup folder, using the same
    // date and time parts as other backups.
    say(log, QStringLiteral("Sicherung der Vorlage: %1").arg(transfer));
    BackupOptions quiet;
    quiet.verbose = false;
    RunBackup(request.target, request.templateDatabase, transfer, quiet);

    RestoreRequest restore;
    restore.kind = BackupKind::Main;
    restore.target = request.target;
    restore.database = request.database;
    restore.backupFile = transfer;
    restore.options.pageSize = 0; // the template's own page size
    restore.options.verbose = false;
    // The safety copy of the current database goes into the same folder as the transfer file.
    restore.safetyFolder = request.backupFolder;
    restore.namePart = request.namePart;
    restore.now = request.now;

    EmptyDatabaseResult result;
    RestoreResult restored;
    // On any exception the transfer file is removed before the exception is passed on unchanged.
    try {
        restored = RestoreDatabase(connection, restore, log);
    } catch (...) {
        QFile::remove(transfer);
        throw;
    }
    // Seen from here only when the server runs on this machine; elsewhere the file stays.
    QFile::remove(transfer);
    result.safetyFile = restored.safetyFile;
    result.failure = restored.failure;
    result.emptied = restored.restored;
    // Skipped when the restore failed, when the kept read did not yield exactly three values, or
    // when the connection did not come back.
    if (result.emptied && kept.size() == 3 && connection.isConnected()) {
        say(log, QStringLiteral("Versionsdaten übernehmen....."));
        // The statement has no where clause, so every row of T_DB_VERSION gets the kept values.
        ExecuteIBSQL(connection, QStringLiteral("update T_DB_VERSION set SORTTYPE = ?, BLOBTYPE = ?, DB_UPDATES = ?"),
                     {kept[0], kept[1], kept[2]});
    }
    return result;
}

bool CreateEmptyDatabase(const ToolsEnvironment& env)
{
    if (!prompter().confirm(QStringLiteral(
            "A C H T U N G !\n"
            "Damit werden alle vorhandenen Daten gelöscht!\n"
            "Anschließend sind nur noch die leeren Tabellen vorhanden.\n"
            "(Buchhaltungsdaten werden nicht gelöscht)\n"
            "Diese Funktion ist nur bei schwerwiegenden Fehlern sinnvoll!\n"
            "Außerdem darf momentan niemand sonst mit den Daten arbeiten,\n"
            "d.h. Sie müssen exklusiven Zugriff auf die Daten haben.\n"
            "Weiter ?"),
            {}, true))
        return false;

    const AppState& state = *env.state;
    const ConnectionSettings& c = state.conn;
    EmptyDatabaseRequest request;
    request.target = SetCommonProperties(c.embedmode, c.SQLHost, c.DBPassword);
    request.database = ServerSidePath(env.dm->IB().params().database);
    request.templateDatabase = ServerSidePath(state.names.SDB_T_DATABASE_NAME);
    request.backupFolder = state.paths.SBackupPath;
    // The fallback cuts after the last "/" or "\\": "D:\\QEL\\DATA.FDB" gives "D:\\QEL\\"; a bare
    // file name gives an empty folder.
    if (request.backupFolder.isEmpty()) {
        // No backup folder set up yet: beside the database.
        const qsizetype cut = std::max(request.database.lastIndexOf(QLatin1Char('/')), request.database.lastIndexOf(QLatin1Char('\\')));
        request.backupFolder = request.database.left(cut + 1);
    }
    // A delimiter is appended unless the folder already ends in it or in "/"; an empty folder
    // stays empty.
    if (!request.backupFolder.isEmpty() && !request.backupFolder.endsWith(c.Delim)
        && !request.backupFolder.endsWith(QLatin1Char('/')))
        request.backupFolder += c.Delim;
    // Without settings the request keeps its default name part "QEL".
    if (env.vars)
        request.namePart = BackupNamePart(env.vars->readString(Settings::BACKUPFILE));

    EmptyDatabaseResult result;
    try {
        // The wait cursor lives only inside the try block, so it is gone before any message box
        // appears.
        WaitCursor wait;
        result = EmptyMainDatabase(env.dm->IB(), request);
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
    // Sent after every completed attempt, success or not, so listeners see whether the main
    // connection is usable now.
    emit env.dm->mainConnectionChanged(env.dm->IB().isUsable());
    // A failure after replacement began is carried in the result rather than thrown.
    if (!result.emptied) {
        prompter().error(result.failure);
        return false;
    }
    if (!result.safetyFile.isEmpty())
        prompter().information(QStringLiteral("Die bisherige Datenbank wurde gesichert in\n%1").arg(result.safetyFile));
    prompter().information(QStringLiteral("Das Programm wird jetzt beendet, bitte starten Sie es neu!"));
    if (env.closeMainWindow)
        env.closeMainWindow();
    return true;
}

} // namespace qel
