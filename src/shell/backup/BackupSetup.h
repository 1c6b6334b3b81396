#pragma once

#include "shell/backup/Autobackup.h"

#include "foundation/db/Services.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace qel {

namespace db { class Database; }
struct AppState;
class TDM;
class TStorage;

// What the backup dialog works with: where the databases and backups lie (as the server sees
// them), the program's connections and the few operations of the program around it.
struct BackupSetup {
    bool embedded = true;
    // This machine sees the server's folders (embedded, or the server on this machine): a
    // missing backup folder is offered to be created.
    bool foldersReachable = true;
    bool federation = false;       // edition
    int currentClub = 0;           // club edition: the client of the bookkeeping
    QString host;                  // the server host of the connection settings
    QString delim = QStringLiteral("/"); // the server's path delimiter
    QString backupFolder;          // folder for manual backups, with delimiter
    QString backupName = QStringLiteral("QEL"); // setting BACKUPFILE
    QString mainDatabase;          // the databases as the server sees them
    QString objectsDatabase;
    QString bookkeepingFolder;     // with delimiter
    QString xmlDir;                // where the kept billing tables are written
    QString gbak;                  // the gbak program; empty: not installed
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPassword;            // for gbak; never shown, never on a command line
    db::ServiceTarget target;
    db::Database* mainConnection = nullptr;
    db::Database* objectsConnection = nullptr;
    // Opens the current client's bookkeeping database without the structure check; nullptr
    // when that fails.
    std::function<db::Database*()> connectBookkeeping;
    // Disconnects the databases and closes the main window (after a restore).
    std::function<void()> endProgram;
    // Writes the lines into the protocol file, which is emptied first (the main window's
    // protocol); unset: nowhere.
    std::function<void(const QStringList&)> protocol;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// The setup of the running program: connection settings, folders, edition, current club,
// BACKUPFILE and the main data module's connections.
BackupSetup BackupSetupFromProgram(AppState& state, TDM& dm, const TStorage& vars);

// The automatic backup's settings from the settings store (section QEL).
AutoBackupSettings AutoBackupSettingsFrom(const TStorage& vars);

// The automatic backup of the running program: plans from the settings, the connection, the
// edition, the clubs of T_VEREINE and the files already in the rotation folder, and runs it.
// The hooks supply the current club, the bookkeeping connection, the notice and the timers.
AutoBackupReport Autobackup(AppState& state, TDM& dm, const TStorage& vars, const AutoBackupHooks& hooks);

// What the main window's start, close and timer call: the automatic backup when it is due
// for the trigger (AutobackupDue; the start-of-program flag state.backuped). An error is
// reported: at start and at program end as a warning "Fehler bei Auto-Backup" with the
// reason, after a timer event as an error. True when a backup ran through.
bool AutobackupOnTrigger(AutoBackupTrigger trigger, AppState& state, TDM& dm, const TStorage& vars,
                         const AutoBackupHooks& hooks);

} // namespace qel
