#pragma once

#include <QString>

namespace qel {

class TStorage;
struct ConnectionSettings;

// The folders of one installation, all with a trailing '/'.
//
// Three roots, each injectable so that tests work in temporary folders:
// - InstallDir: the program's installation folder; read only (the templates lie there).
// - HomeDir: the writable home folder. It plays the part the program folder plays on
//   Windows: QEL_DB.INI, version.ini, qelgeneric.ini and the folders DB, DB/FIBU, FREPORTS,
//   TEMP, XML and SEPA lie in or below it.
// - UserAppDataDir: the user's own folder (qeluser.ini, protokoll.txt).
struct AppPaths {
    QString InstallDir;
    QString HomeDir;
    QString UserAppDataDir;
    QString CommonAppDataDir; // shared by all users of the installation: the home folder

    QString ProgTempDir;  // HomeDir + "TEMP/"
    QString XMLDir;       // HomeDir + "XML/"
    QString SEPAPath;     // HomeDir + "SEPA/"
    QString l_DBPath;     // HomeDir + "DB/"
    QString l_FibuPath;   // l_DBPath + "FIBU/"
    QString F_ReportPath; // report definitions
    QString FiBUPath;     // bookkeeping databases as this machine sees them
    QString DB_Path;
    QString SQLPath;
    QString SBackupPath;     // manual backups
    QString SBackupDir_auto; // automatic backups
    QString ProtoFileName;   // UserAppDataDir + "protokoll.txt"

    // The connection file and the edition file in the home folder.
    QString connectionFile() const { return HomeDir + QStringLiteral("QEL_DB.INI"); }
    QString versionFile() const { return HomeDir + QStringLiteral("version.ini"); }
};

// $QEL_HOME when set, else ~/.local/share/qel; with a trailing '/'.
QString DefaultHomeDir();
// The user's configuration folder (XDG_CONFIG_HOME honoured) + "qel/"; with $QEL_HOME set,
// $QEL_HOME/user/, so that two home folders never share the user's files.
QString DefaultUserDir();
// The folder of the running program + "/".
QString DefaultInstallDir();

// True when the folder exists or could be created (with its parents, each one created with
// mode 0700); false otherwise.
bool EnsureDir(const QString& folder);

// A folder the database server writes into (backups, the databases the program copies for it):
// in embedded mode as EnsureDir; through a server (on this machine: callers check
// ServerFoldersReachable first) created with the group of the folder above it, the server's
// data folder (createServerFolder). True when the folder exists or could be created. Throws
// qel::Error naming the folder and the group where a folder made could not be given that group.
bool EnsureServerDir(const QString& folder, bool embedded);

// The folder for databases the program copies for the server (at start-up into a mounted data
// folder, a new bookkeeping database): as EnsureServerDir where this machine sees the server's
// folders as the server does; on another machine's folder (a mounted share) nothing is created,
// and false tells that a missing folder is to be set up there (ServerFolderToSetUpMessage).
// False too where a folder made here could not be given the group of the server's folder:
// nothing is to be copied into it before the administrator gave it that group.
bool EnsureDatabaseFolder(const QString& folder, const ConnectionSettings& connection);

// What the user is told when EnsureDatabaseFolder returned false: the missing folder on the
// database server's machine, or the folder made that lacks the group of the server's folder
// and the group the administrator must give it.
QString ServerFolderToSetUpMessage(const QString& folder);

// Sets the roots (a trailing '/' is added where missing), creates the user, common, TEMP,
// XML and SEPA folders and sets the local DB, FIBU and report folders (not created here).
void InitPaths(AppPaths& paths, const QString& installDir, const QString& homeDir, const QString& userDir);

// Whether this machine sees the server's folders as the server sees them: in embedded mode, or
// with the server on this machine ("localhost" or a loopback address, with or without port).
bool ServerFoldersReachable(const ConnectionSettings& connection);

// Whether a stored folder or file is a default below a seat's home folder (home folder +
// `belowHome`, the default a seat of its own registers): this seat's, or the one in the standard
// home folder of any user (".../.local/share/qel/" + `belowHome`), which earlier versions wrote
// into settings that all seats of a server share. One a user chose elsewhere is none.
bool IsHomeDefault(const AppPaths& paths, const QString& stored, const QString& belowHome);
// The same for a backup folder: the home folder's "DB_Backups/".
bool IsHomeBackupDefault(const AppPaths& paths, const QString& folder);

// The manual and automatic backup folders from the settings QEL/SBACKUPDIR and
// QEL/SAUTOBACKUPDIR (empty: DBDataDir + "DB_Backups", the automatic one the manual one).
// Through a server the folders are the server's: there a stored home folder default
// (IsHomeBackupDefault) counts as empty, whichever seat wrote it. Where this machine
// reaches the folders (ServerFoldersReachable) missing ones are created (EnsureServerDir); one
// that cannot be is reported with the hint to the backup settings, one made without the
// server's group with the folder and the group the administrator must give it.
void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const QString& backupDir,
                     const QString& autoBackupDir);
void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const TStorage& vars);

// The two folders as InitBackupPaths sets them, without creating or reporting anything.
struct BackupFolders {
    QString manual;    // SBackupPath
    QString automatic; // SBackupDir_auto
};
BackupFolders BackupFoldersFor(const AppPaths& paths, const ConnectionSettings& connection, const QString& backupDir,
                               const QString& autoBackupDir);
BackupFolders BackupFoldersFor(const AppPaths& paths, const ConnectionSettings& connection, const TStorage& vars);

} // namespace qel
