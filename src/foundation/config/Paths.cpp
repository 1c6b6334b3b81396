/*
 * Works out the installation's folders and creates the ones the program writes into. The three
 * Default functions give the roots and InitPaths turns them into an AppPaths, creating the home,
 * user, TEMP, XML and SEPA folders. InitBackupPaths must come after InitPaths, because
 * BackupFoldersFor compares stored folders with paths.HomeDir. Folders the database server writes
 * into are created only where ServerFoldersReachable holds. A false from EnsureDatabaseFolder is
 * meant to be explained to the user with ServerFolderToSetUpMessage.
 */
#include "foundation/config/Paths.h"

#include "foundation/config/ConnectionFile.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qel {

namespace {

// An empty folder stays empty rather than becoming "/", so an unset root never points at the file
// system's root.
QString withSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Unlike withSlash, an empty folder becomes the delimiter alone; BackupFoldersFor relies on that
// to spot an empty setting.
QString withDelim(const QString& folder, const QString& delim)
{
    return folder.endsWith(delim) ? folder : folder + delim;
}

} // namespace

QString DefaultHomeDir()
{
    const QString home = qEnvironmentVariable("QEL_HOME");
    // cleanPath drops a trailing slash and doubled ones, and withSlash adds one back: "/tmp/x//"
    // becomes "/tmp/x/".
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(home));
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("qel/");
}

QString DefaultUserDir()
{
    // A home folder of its own (tests, a second data folder) keeps its user's files apart too.
    if (!qEnvironmentVariable("QEL_HOME").isEmpty())
        return DefaultHomeDir() + QStringLiteral("user/");
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("qel/");
}

QString DefaultInstallDir()
{
    // applicationDirPath has no trailing '/', so one is added.
    return withSlash(QCoreApplication::applicationDirPath());
}

bool EnsureDir(const QString& folder)
{
    // An empty name counts as a failure, not as an existing folder.
    if (folder.isEmpty())
        return false;
    // An existing folder is accepted as it is; its permissions are left alone.
    if (QFileInfo(folder).isDir())
        return true;
    // The program's folders hold databases, protocols and exports: the owner's alone.
    return createPrivateFolder(folder);
}

bool EnsureServerDir(const QString& folder, bool embedded)
{
    // The server runs under an account of its own and reaches the folder through its group.
    return embedded ? EnsureDir(folder) : createServerFolder(folder);
}

bool EnsureDatabaseFolder(const QString& folder, const ConnectionSettings& connection)
{
    if (ServerFoldersReachable(connection)) {
        // An Error from EnsureServerDir becomes false, so callers need not catch it.
        try {
            return EnsureServerDir(folder, connection.embedmode);
        } catch (const Error&) {
            return false; // ServerFolderToSetUpMessage names the group it lacks
        }
    }
    // Who may write there is settled on the server's machine.
    return QFileInfo(folder).isDir();
}

QString ServerFolderToSetUpMessage(const QString& folder)
{
    // Only an existing folder is asked about its group; an empty answer falls through to the
    // message about the missing folder.
    if (QFileInfo(folder).isDir()) {
        if (const QString lacking = ServerFolderGroupMessage(folder); !lacking.isEmpty())
            return lacking;
    }
    return QStringLiteral("Das Verzeichnis %1 fehlt. Es liegt auf dem Rechner des Datenbankservers, wo das Programm "
                          "nichts anlegt.\nBitte legen Sie es dort an: in der Gruppe des Datenverzeichnisses des "
                          "Servers und für diese Gruppe beschreibbar (Rechte 2770).").arg(folder);
}

void InitPaths(AppPaths& paths, const QString& installDir, const QString& homeDir, const QString& userDir)
{
    paths.InstallDir = withSlash(installDir);
    paths.HomeDir = withSlash(homeDir);
    paths.UserAppDataDir = withSlash(userDir);
    // EnsureDir's results are not checked here, and the root assignments above do not depend on
    // them.
    EnsureDir(paths.HomeDir);
    EnsureDir(paths.UserAppDataDir);
    // CommonAppDataDir is the home folder, so the EnsureDir call below finds it already present
    // and returns at once.
    paths.CommonAppDataDir = paths.HomeDir;
    EnsureDir(paths.CommonAppDataDir);

    paths.ProgTempDir = paths.HomeDir + QStringLiteral("TEMP/");
    EnsureDir(paths.ProgTempDir);
    paths.XMLDir = paths.HomeDir + QStringLiteral("XML/");
    EnsureDir(paths.XMLDir);
    paths.SEPAPath = paths.HomeDir + QStringLiteral("SEPA/");
    EnsureDir(paths.SEPAPath);

    // DB, DB/FIBU and FREPORTS are only named here; ProtoFileName is a file and is never created.
    paths.l_DBPath = paths.HomeDir + QStringLiteral("DB/");
    paths.l_FibuPath = paths.l_DBPath + QStringLiteral("FIBU/");
    paths.F_ReportPath = paths.HomeDir + QStringLiteral("FREPORTS/");
    paths.ProtoFileName = paths.UserAppDataDir + QStringLiteral("protokoll.txt");
}

bool ServerFoldersReachable(const ConnectionSettings& connection)
{
    if (connection.embedmode)
        return true;
    // "host", "host/port" or "[::1]/port"; a host written with a colon keeps its port behind it.
    QString host = connection.SQLHost.trimmed().toLower();
    // The host is cut at the first '/': "[::1]/3050" becomes "[::1]", and the brackets are then
    // removed to give "::1"; "LocalHost/3050" becomes "localhost".
    host = host.left(host.indexOf(QLatin1Char('/')) < 0 ? host.size() : host.indexOf(QLatin1Char('/')));
    host.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || host.startsWith(QLatin1String("127."));
}

bool IsHomeDefault(const AppPaths& paths, const QString& stored, const QString& belowHome)
{
    // cleanPath removes the trailing '/', so the comparison below does not depend on how the
    // folder was stored; an empty or "." setting names no folder and is never a default.
    const QString path = QDir::cleanPath(stored.trimmed());
    if (path.isEmpty() || path == QLatin1String("."))
        return false;
    const QString below = QDir::cleanPath(belowHome);
    // The home folder a seat has unless QEL_HOME names another (DefaultHomeDir), of any user.
    return path == QDir::cleanPath(withSlash(paths.HomeDir) + below)
        || path.endsWith(QStringLiteral("/.local/share/qel/") + below);
}

bool IsHomeBackupDefault(const AppPaths& paths, const QString& folder)
{
    return IsHomeDefault(paths, folder, QStringLiteral("DB_Backups/"));
}

BackupFolders BackupFoldersFor(const AppPaths& paths, const ConnectionSettings& connection, const QString& backupDir,
                               const QString& autoBackupDir)
{
    const QString& delim = connection.Delim;
    // A home folder's default is a seat's own: the server cannot write below a seat's home
    // folder, and another seat would make the writing seat's home path on its own machine.
    const auto setting = [&](const QString& folder) {
        // In embedded mode a home default is kept as stored; through a server it is treated as an
        // empty setting.
        return !connection.embedmode && IsHomeBackupDefault(paths, folder) ? QString() : folder;
    };
    BackupFolders folders;
    folders.manual = withDelim(setting(backupDir), delim);
    // An empty setting, or one that is only the delimiter, falls back to the server's data folder:
    // with "/" as delimiter, "" becomes DBDataDir + "DB_Backups/".
    if (folders.manual == delim)
        folders.manual = connection.DBDataDir + QStringLiteral("DB_Backups") + delim;
    folders.automatic = withDelim(setting(autoBackupDir), delim);
    // The automatic folder falls back to the manual one after the manual one's own fallback, so it
    // is never left empty.
    if (folders.automatic == delim)
        folders.automatic = folders.manual;
    return folders;
}

BackupFolders BackupFoldersFor(const AppPaths& paths, const ConnectionSettings& connection, const TStorage& vars)
{
    return BackupFoldersFor(paths, connection, vars.readString(Settings::SBACKUPDIR),
                            vars.readString(Settings::SAUTOBACKUPDIR));
}

void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const QString& backupDir,
                     const QString& autoBackupDir)
{
    const BackupFolders folders = BackupFoldersFor(paths, connection, backupDir, autoBackupDir);
    // The folders are stored either way; reachability only decides whether they are created and
    // reported.
    const bool reachable = ServerFoldersReachable(connection);
    const auto ensure = [&](const QString& folder, const QString& kind) {
        try {
            // A false result gets the hint to the backup settings; a thrown Error is shown with
            // its own message. Neither stops the second folder from being tried.
            if (!EnsureServerDir(folder, connection.embedmode))
                prompter().error(QStringLiteral("Überprüfen Sie bitte unter Extras-Einstellungen-Datensicherung\n"
                                                "die eingestellten Pfade für die  %1 Datensicherung").arg(kind));
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    };
    paths.SBackupPath = folders.manual;
    if (reachable)
        ensure(paths.SBackupPath, QStringLiteral("manuelle"));
    paths.SBackupDir_auto = folders.automatic;
    if (reachable)
        ensure(paths.SBackupDir_auto, QStringLiteral("automatische"));
}

void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const TStorage& vars)
{
    InitBackupPaths(paths, connection, vars.readString(Settings::SBACKUPDIR),
                    vars.readString(Settings::SAUTOBACKUPDIR));
}

} // namespace qel
