/*
 * Fills the shared application state the way the main window's start-up does: it resets the
 * start-up flags, determines machine and user names and initialises the folders. It then reads the
 * connection file, derives the edition, database names and business year, and returns the read
 * result. It also picks the generic and user settings files by edition and by whether a mounted
 * data folder is in use.
 */
#include "foundation/config/AppState.h"

#include "foundation/config/Edition.h"
#include "foundation/core/Error.h"
#include "foundation/util/SystemUtils.h"

#include <QDate>

namespace qel {

bool AppState::create(const QString& installDir, const QString& homeDir, const QString& userDir)
{
    f_scale = 100;
    first_act = true;
    backuped = false;
    conn.Delim = QStringLiteral("\\");
    conn.Unix = false;
    PW1i.clear();
    PWfi.clear();
    pID_VE = -1;
    DeleteIni = false;
    try {
        Computername = LocalComputerName();
    } catch (const Error&) {
        Computername.clear();
    }
    MachineName = Computername;
    if (CurrentUser.isEmpty())
        CurrentUser = WindowsUserName();
    initialisiert = false;

    // The folders must exist before ReadDBIni, which takes the connection file from paths and sets
    // the report and FiBU folders there. The database names are built afterwards because they need
    // the parsed connection.
    InitPaths(paths, installDir.isEmpty() ? DefaultInstallDir() : installDir,
              homeDir.isEmpty() ? DefaultHomeDir() : homeDir, userDir.isEmpty() ? DefaultUserDir() : userDir);
    vVerband = IsVBVersion(paths.versionFile());
    // db_ok is set to true whatever ReadDBIni returns; the failure reaches the caller only through
    // the return value.
    db_ok = true;
    const bool read = ReadDBIni(paths, conn); // writes the embedded defaults when the file is missing
    names = DatabaseNames::build(paths, conn, ObjDBFileName, UserDBFileName);
    // The business year starts as the current calendar year.
    gjahr = QDate::currentDate().year();
    return read;
}

QString AppState::genericSettingsFile() const
{
    // The mounted data folder comes without a trailing delimiter, so a slash is added before the
    // file name; HomeDir is joined directly.
    if (conn.Mapped_LW && !conn.MappedDataDir.isEmpty())
        return conn.MappedDataDir + QLatin1Char('/')
               + (vVerband ? QStringLiteral("qelgeneric.ini") : QStringLiteral("VEqelgeneric.ini"));
    return paths.HomeDir + QStringLiteral("qelgeneric.ini");
}

QString AppState::userSettingsFile() const
{
    return paths.UserAppDataDir + (vVerband ? QStringLiteral("qeluser.ini") : QStringLiteral("VEqeluser.ini"));
}

} // namespace qel
