/*
 * Builds the twelve template and database names of DatabaseNames from the installation folder, the
 * connection settings and the given object and user file names. In embedded mode every name is a
 * plain file path: the databases sit in the connection's DBDataDir, or in paths.l_DBPath when that
 * is empty. In server mode every name starts with DBConnectPrefix, and the FIBU folder is joined
 * with the server's delimiter.
 */
#include "foundation/config/DatabaseNames.h"

#include "foundation/config/ConnectionFile.h"
#include "foundation/config/Paths.h"

namespace qel {

namespace {

const QString kMainTemplate = QStringLiteral("TEMPLATE.FDB");
const QString kObjTemplate = QStringLiteral("QEL_OBJECTS_TEMPLATE.FDB");
const QString kUserTemplate = QStringLiteral("USR_TEMPLATE.FDB");
const QString kFibuTemplate = QStringLiteral("FBTEMPLATE.FDB");

} // namespace

DatabaseNames DatabaseNames::build(const AppPaths& paths, const ConnectionSettings& c, const QString& objFileName,
                                   const QString& userFileName)
{
    DatabaseNames n;
    const QString& d = c.Delim;
    const QString installed = paths.InstallDir;
    // The installation folder is a local path, so FIBU is joined with '/' here, whatever c.Delim
    // says.
    const QString installedFibu = installed + QStringLiteral("FIBU/");

    if (c.embedmode) {
        // The connection itself opens DBDataDir + DBFileName, so the copies go there too.
        const QString dbDir = c.DBDataDir.isEmpty() ? paths.l_DBPath : c.DBDataDir;
        n.SDB_TEMPLATE_FILE = installed + kMainTemplate;
        n.FIBU_TEMPLATE_FILE = installedFibu + kFibuTemplate;
        n.OBJ_TEMPLATE_FILE = installed + kObjTemplate;
        n.UDB_TEMPLATE_FILE = installed + kUserTemplate;
        // In embedded mode a template is opened by its file path, so each *_T_DATABASE_NAME is the
        // same string as its *_TEMPLATE_FILE.
        n.SDB_T_DATABASE_NAME = n.SDB_TEMPLATE_FILE;
        n.FIBU_T_DATABASE_NAME = n.FIBU_TEMPLATE_FILE;
        n.OBJ_T_DATABASE_NAME = n.OBJ_TEMPLATE_FILE;
        n.UDB_T_DATABASE_NAME = n.UDB_TEMPLATE_FILE;
        n.SDB_DATABASE_NAME = dbDir + c.DBFileName;
        // Only a folder: with dbDir "/home/q/DB/" this gives "/home/q/DB/FIBU/".
        n.FIBU_DATABASE_NAME = dbDir + QStringLiteral("FIBU/");
        n.OBJ_DATABASE_NAME = dbDir + objFileName;
        n.UDB_DATABASE_NAME = dbDir + userFileName;
        return n;
    }

    const QString& prefix = c.DBConnectPrefix;
    // With prefix "srv:/srv/qel/DB/" and Delim "/", the main template becomes
    // "srv:/srv/qel/DB/TEMPLATE.FDB" and the FIBU one "srv:/srv/qel/DB/FIBU/FBTEMPLATE.FDB".
    n.SDB_T_DATABASE_NAME = prefix + kMainTemplate;
    n.FIBU_T_DATABASE_NAME = prefix + QStringLiteral("FIBU") + d + kFibuTemplate;
    n.OBJ_T_DATABASE_NAME = prefix + kObjTemplate;
    n.UDB_T_DATABASE_NAME = prefix + kUserTemplate;
    // Mapped_LW selects local installation files as copy sources; without it the copy sources are
    // the same server-side names that open the templates.
    if (c.Mapped_LW) {
        n.SDB_TEMPLATE_FILE = installed + kMainTemplate;
        n.FIBU_TEMPLATE_FILE = installedFibu + kFibuTemplate;
        n.OBJ_TEMPLATE_FILE = installed + kObjTemplate;
        n.UDB_TEMPLATE_FILE = installed + kUserTemplate;
    } else {
        n.SDB_TEMPLATE_FILE = n.SDB_T_DATABASE_NAME;
        n.FIBU_TEMPLATE_FILE = n.FIBU_T_DATABASE_NAME;
        n.OBJ_TEMPLATE_FILE = n.OBJ_T_DATABASE_NAME;
        n.UDB_TEMPLATE_FILE = n.UDB_T_DATABASE_NAME;
    }
    n.SDB_DATABASE_NAME = prefix + c.DBFileName;
    n.FIBU_DATABASE_NAME = prefix + QStringLiteral("FIBU") + d;
    n.OBJ_DATABASE_NAME = prefix + objFileName;
    n.UDB_DATABASE_NAME = prefix + userFileName;
    return n;
}

} // namespace qel
