#include "foundation/config/Paths.h"

#include "foundation/config/ConnectionFile.h"
#include "foundation/settings/Storage.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qel {

namespace {

QString withSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString withDelim(const QString& folder, const QString& delim)
{
    return folder.endsWith(delim) ? folder : folder + delim;
}

} // namespace

QString DefaultHomeDir()
{
    const QString home = qEnvironmentVariable("QEL_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(home));
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("qel/");
}

QString DefaultUserDir()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("qel/");
}

QString DefaultInstallDir()
{
    return withSlash(QCoreApplication::applicationDirPath());
}

bool EnsureDir(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    // The program's folders hold databases, protocols and exports: the owner's alone.
    return createPrivateFolder(folder);
}

void InitPaths(AppPaths& paths, const QString& installDir, const QString& homeDir, const QString& userDir)
{
    paths.InstallDir = withSlash(installDir);
    paths.HomeDir = withSlash(homeDir);
    paths.UserAppDataDir = withSlash(userDir);
    EnsureDir(paths.HomeDir);
    EnsureDir(paths.UserAppDataDir);
    paths.CommonAppDataDir = paths.HomeDir;
    EnsureDir(paths.CommonAppDataDir);

    paths.ProgTempDir = paths.HomeDir + QStringLiteral("TEMP/");
    EnsureDir(paths.ProgTempDir);
    paths.XMLDir = paths.HomeDir + QStringLiteral("XML/");
    EnsureDir(paths.XMLDir);
    paths.SEPAPath = paths.HomeDir + QStringLiteral("SEPA/");
    EnsureDir(paths.SEPAPath);

    paths.l_DBPath = paths.HomeDir + QStringLiteral("DB/");
    paths.l_FibuPath = paths.l_DBPath + QStringLiteral("FIBU/");
    paths.F_ReportPath = paths.HomeDir + QStringLiteral("FREPORTS/");
    paths.ProtoFileName = paths.UserAppDataDir + QStringLiteral("protokoll.txt");
}

void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const QString& backupDir,
                     const QString& autoBackupDir)
{
    const QString& delim = connection.Delim;
    paths.SBackupPath = withDelim(backupDir, delim);
    if (paths.SBackupPath == delim)
        paths.SBackupPath = connection.DBDataDir + QStringLiteral("DB_Backups") + delim;
    if (connection.embedmode && !EnsureDir(paths.SBackupPath))
        prompter().error(QStringLiteral("Überprüfen Sie bitte unter Extras-Einstellungen-Datensicherung\n"
                                        "die eingestellten Pfade für die  manuelle Datensicherung"));

    paths.SBackupDir_auto = withDelim(autoBackupDir, delim);
    if (paths.SBackupDir_auto == delim)
        paths.SBackupDir_auto = paths.SBackupPath;
    if (connection.embedmode && !EnsureDir(paths.SBackupDir_auto))
        prompter().error(QStringLiteral("Überprüfen Sie bitte unter Extras-Einstellungen-Datensicherung\n"
                                        "die eingestellten Pfade für die  automatische Datensicherung"));
}

void InitBackupPaths(AppPaths& paths, const ConnectionSettings& connection, const TStorage& vars)
{
    InitBackupPaths(paths, connection, vars.readString(Settings::SBACKUPDIR),
                    vars.readString(Settings::SAUTOBACKUPDIR));
}

} // namespace qel
