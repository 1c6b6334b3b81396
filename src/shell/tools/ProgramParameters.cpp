/*
 * Builds the captioned lines of the program parameters window from the application state, the
 * settings store, the main data module and the temporary database, and reads the main database's
 * structure version for one of them. Every source but the state may be null and then yields a
 * fallback text or an empty value; the state pointer is dereferenced unchecked, so callers must
 * always set it.
 */
#include "shell/tools/ProgramParameters.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"

namespace qel {

QString MainDatabaseVersion(TDM* dm)
{
    // No module or no connection gives an empty version without sending a query.
    if (!dm || !dm->IB().isConnected())
        return {};
    try {
        return GetIBSQLResult(dm->IB(), QStringLiteral("V"), QStringLiteral("select DBVERSION AS V FROM T_DB_VERSION"))
            .toString();
    } catch (const Error&) {
        return {};
    }
}

QList<ProgramParameter> ProgramParameters(const ProgramParameterSources& s)
{
    const AppState& state = *s.state;
    const ConnectionSettings& c = state.conn;
    const QString userDb = QStringLiteral("User-Datenbank");
    const QString userFile = s.storage ? s.storage->UserFile() : QString();
    // Without a store, or with an INI store, generic settings live in a file; a DB store keeps
    // them in the user database.
    const bool genericInFiles = !s.storage || s.storage->FileTyp() == TStorage::Kind::INI;
    const QString fibuFolder = state.paths.FiBUPath.isEmpty() ? state.paths.l_FibuPath : state.paths.FiBUPath;
    // Without any store both ini lines show "User-Datenbank", since genericInFiles is true but the
    // storage check fails, and the storage line shows "INI".
    return {
        {QStringLiteral("Pfad zur User-Ini:"), userFile.isEmpty() ? userDb : userFile},
        {QStringLiteral("Pfad zur Generic-Ini:"), genericInFiles && s.storage ? s.storage->GenericFile() : userDb},
        {QStringLiteral("Pfad zur Datenbank (serverbez.):"), c.DBDataDir + c.DBFileName},
        {QStringLiteral("Username"), state.CurrentUser},
        {QStringLiteral("DBVersion"), MainDatabaseVersion(s.dm)},
        {QStringLiteral("Hostname des Servers:"), c.SQLHost},
        {QStringLiteral("FIBU-Pfad aus Clientsicht (erf. DATPATH):"), fibuFolder},
        {QStringLiteral("Temporäre Datenbank:"), s.temp ? s.temp->databaseName() : QString()},
        {QStringLiteral("Datenpfad aus Clientsicht (DATPATH):"), state.paths.HomeDir},
        {QStringLiteral("Embedded Mode:"), c.embedmode ? QStringLiteral("J") : QStringLiteral("N")},
        {QStringLiteral("Buchungsschema:"), QString::number(s.bookingScheme)},
        {QStringLiteral("Connectionstring:"), c.DBConnectPrefix + c.DBFileName},
        {QStringLiteral("Parameterspeicher:"),
         s.storage && s.storage->FileTyp() == TStorage::Kind::DB ? QStringLiteral("DB") : QStringLiteral("INI")},
    };
}

} // namespace qel
