#pragma once

#include "shell/backup/BackupNames.h"

#include "foundation/db/Services.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

namespace qel {

// When the automatic backup runs (setting AUTOBACKUPMODE).
enum class AutoBackupMode { AtStart = 0, AtEnd = 1, Cyclic = 2 };
enum class AutoBackupTrigger { ProgramStart, ProgramEnd, Timer };

// The settings of the automatic backup (section QEL).
struct AutoBackupSettings {
    bool enabled = false;                       // AUTOBACKUP
    int mode = int(AutoBackupMode::AtEnd);      // AUTOBACKUPMODE
    int intervalMinutes = 0;                    // BACKUPINTERVALL
    int count = 15;                             // BACKUPCOUNT
    QString folder;                             // SAUTOBACKUPDIR, as the server sees it
    QString backupFile = QStringLiteral("QEL"); // BACKUPFILE
    bool allClubs = true;                       // AUTOFIBUALL
};

// Whether the trigger runs the automatic backup: at start only while a club has been chosen
// (current club not -1) and no automatic backup ran yet in this run; each trigger only in
// its own mode.
bool AutobackupDue(AutoBackupTrigger trigger, const AutoBackupSettings& settings, int currentClub, bool alreadyRan);
// The timer's interval in milliseconds: set in cyclic mode (at most the largest int), 0 (timer
// off) otherwise.
int AutobackupTimerInterval(const AutoBackupSettings& settings);

// Everything the automatic backup decides from.
struct AutoBackupInputs {
    AutoBackupSettings settings;
    QDate today;
    QTime now;
    bool embedded = true;
    bool foldersReachable = true; // this machine sees the server's folders (ServerFoldersReachable)
    QString mappedDataDir;      // the data folder as this machine sees it; empty when none
    QString delim = QStringLiteral("/"); // the server's path delimiter
    bool federation = false;    // edition
    int currentClub = 0;        // club edition: the current club's key
    QList<int> clubs;           // club edition: every club's key (T_VEREINE), in order
    QString mainDatabase;       // the databases as the server sees them
    QString objectsDatabase;
    QString bookkeepingFolder;  // the folder of the bookkeeping databases (with delimiter)
    QStringList existingFiles;  // the names of the files in the rotation folder
};

// One database to back up.
struct AutoBackupStep {
    BackupKind kind = BackupKind::Main;
    int clientKey = 0;        // bookkeeping: the client (-1 federation)
    QString database;         // as the server sees it
    QString backupFile;       // folder + name, as the server sees it
    QString notice;           // what the notice window shows meanwhile
    QString pruneMask;        // cyclic mode with rotation: the files kept to `keep` afterwards
    int keep = 0;

    bool operator==(const AutoBackupStep&) const = default;
};

struct AutoBackupPlan {
    QString folder;           // where the backups go, as the server sees it
    bool createFolder = false; // this machine sees the folder: it is created when missing
    bool embedded = true;     // else the folders are made for the server (EnsureServerDir)
    QString rotationFolder;   // the same folder as this machine sees it; empty: no rotation
    QList<AutoBackupStep> steps; // main, objects, then the bookkeeping of each client
};

// The backups due: main and objects database, then the bookkeeping database of the
// federation, or of every club (AUTOFIBUALL) or the current one. Only where this machine sees
// the server's backup folder (embedded, or a mounted data folder) are the files counted: in
// cyclic mode the backup is followed by pruning to BACKUPCOUNT files, at start and end a
// database that has a backup file of today is left out. Elsewhere every database is backed
// up and nothing is deleted. Throws qel::Error when no folder is set.
AutoBackupPlan PlanAutobackup(const AutoBackupInputs& inputs);

// The folder as a mounted data folder shows it: the part of the server's folder behind its
// first "QEL" + delimiter, below the mounted folder; empty when the folder has no such part.
QString MappedRotationFolder(const QString& folder, const QString& delim, const QString& mappedDataDir);

// What the run needs of the program around it.
struct AutoBackupHooks {
    std::function<void(const QString&)> notice;       // shows a step; empty text hides the notice
    std::function<int()> currentClub;                 // the main window's current club
    std::function<void(int)> setCurrentClub;
    std::function<bool()> connectBookkeeping;         // opens the current client's bookkeeping
    std::function<void(bool)> holdTimers;             // true: backup and mailbox timers off; false: on again
};

struct AutoBackupReport {
    QStringList written;   // backup files made
    QStringList skipped;   // bookkeeping databases that could not be opened
};

// Runs the plan: each step backs its database up through the backup service and prunes
// after a successful backup. A bookkeeping step first makes its club current and opens its
// bookkeeping database; when that fails the step is skipped. The current club is set back
// afterwards and the timers run again, also when a backup fails (its error reaches the
// caller), or when a folder made for the server could not be given the server's group (the
// qel::Error of createServerFolder, naming the folder and the group).
AutoBackupReport RunAutobackup(const AutoBackupPlan& plan, const db::ServiceTarget& target, const AutoBackupHooks& hooks);

} // namespace qel
