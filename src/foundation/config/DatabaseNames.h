#pragma once

#include <QString>

namespace qel {

struct AppPaths;
struct ConnectionSettings;

// The names of the four databases and of their templates in the current connection mode.
// *_TEMPLATE_FILE are files to copy; *_T_DATABASE_NAME the templates as connection names
// (for opening them, e.g. to compare structures); *_DATABASE_NAME the live databases as
// connection names, FIBU_DATABASE_NAME being the folder of the bookkeeping databases.
struct DatabaseNames {
    QString SDB_TEMPLATE_FILE, FIBU_TEMPLATE_FILE, OBJ_TEMPLATE_FILE, UDB_TEMPLATE_FILE;
    QString SDB_T_DATABASE_NAME, FIBU_T_DATABASE_NAME, OBJ_T_DATABASE_NAME, UDB_T_DATABASE_NAME;
    QString SDB_DATABASE_NAME, FIBU_DATABASE_NAME, OBJ_DATABASE_NAME, UDB_DATABASE_NAME;

    // Embedded: the templates of the installation folder (FIBU/ below it), the databases in
    // the connection file's database folder (by default DB/ below the home folder).
    // Server mode: the databases behind the connection prefix; the templates to copy onto a
    // mounted data folder come from the installation folder, otherwise the server-side
    // templates beside the databases.
    static DatabaseNames build(const AppPaths& paths, const ConnectionSettings& connection,
                               const QString& objFileName, const QString& userFileName);
};

} // namespace qel
