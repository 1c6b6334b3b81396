// The main window's structure check of its databases and the compare dialog that adapts a
// database to its template.

#include "shell/ui/MainWindow.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/core/Abort.h"
#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/settings/Storage.h"
#include "shell/structure/StructureCheck.h"
#include "shell/ui/DbCompareDialog.h"

namespace qel {

namespace {

// The template as the adaption reads it: on a server as the seat's own login, embedded as SYSDBA.
db::ConnectParams templateParams(const AppState& state, const db::Database& live, const QString& database)
{
    db::ConnectParams params;
    params.database = database;
    // Both conditions must hold to reuse the live login; a live database that is not connected
    // falls to the SYSDBA branch whatever its location.
    if (live.isConnected() && live.isRemote()) {
        params.user = live.params().user;
        params.password = live.params().password;
        params.role = live.params().role;
    } else {
        params.user = QStringLiteral("SYSDBA");
        params.password = state.conn.DBPassword;
    }
    return params;
}

} // namespace

// Letter "F" is checked before the data module, so the bookkeeping connection is found even
// without a data module, and it is null while no bookkeeping module is attached. Any other letter
// that is not O or U, including "S" and an empty string, yields IB(); with no data module these
// all yield null.
db::Database* TfMain::connectionOf(const QString& kind)
{
    if (kind == QLatin1String("F"))
        return m_modules.bookkeeping ? &m_modules.bookkeeping->FB() : nullptr;
    TDM* dm = m_modules.dm;
    if (!dm)
        return nullptr;
    if (kind == QLatin1String("O"))
        return &dm->ODB();
    if (kind == QLatin1String("U"))
        return &dm->UDB();
    return &dm->IB();
}

bool TfMain::CompareDatabasesOK(const QString& master, const QString& target, const QString& version,
                                const QString& oldVersion, const QString& kind)
{
    const AppState& state = m_state;
    // Called back by qel::CompareDatabasesOK for the actual adaption. The settings are built from
    // the current connection state on each call, so changes made since the dialog opened are
    // picked up.
    const auto runner = [this, &state, kind, oldVersion](const QString& masterName, const QString& targetName,
                                                          structure::StructureCallbacks log, QString* script) {
        structure::StructureAdaption::Settings settings;
        settings.kind = kind;
        settings.embedded = state.conn.embedmode;
        settings.service = SetCommonProperties(state.conn.embedmode, state.conn.SQLHost, state.conn.DBPassword);
        settings.password = state.conn.DBPassword;
        settings.oldVersionNumber = structure::OldVersionNumber(oldVersion);
        // Progress goes to the main window's percent display while the adaption runs; the call
        // after run() clears it with 0 of 0.
        log.progress = [this](int position, int maximum) { SetPercent(position, maximum); };
        structure::StructureAdaption adaption(settings, log);
        adaption.setBackupOffer([this, kind] { ShowBackup(kind); });
        const bool done = adaption.run(masterName, targetName, connectionOf(kind), script);
        SetPercent(0, 0);
        return done;
    };
    // The server flag is the inverse of embedded mode. The protocol path is joined without a
    // separator, so HomeDir has to end with one.
    return qel::CompareDatabasesOK(runner, !state.conn.embedmode,
                                   state.paths.HomeDir + QStringLiteral("UpdateProtokoll.txt"), master, target, version,
                                   oldVersion, kind, this);
}

// Fills a CheckedDatabase for the kind and hands it to structure::CheckDBVersion together with a
// compare callback that leads back into CompareDatabasesOK. Only S, O and F get pre and post
// hooks, U only a template name, and any other letter gets neither.
QString TfMain::CheckDBVersion(const QString& kind, const QString& file, const QString& expected)
{
    AppState& state = m_state;
    const DatabaseNames& names = state.names;
    structure::CheckedDatabase checked{kind, connectionOf(kind), {}, expected, {}, {}};
    if (kind == QLatin1String("S")) {
        checked.templateName = names.SDB_T_DATABASE_NAME;
        // Builds a new hook context each time a hook runs, so the template login is worked out at
        // that moment from the live IB state. It dereferences m_modules.dm without a check, so a
        // data module must be attached whenever an S adaption runs.
        const auto hooks = [this, &state] {
            db::Database& ib = m_modules.dm->IB();
            const db::ConnectParams templ = templateParams(state, ib, state.names.SDB_T_DATABASE_NAME);
            return MainStructureHookContext{
                ib, [this] { m_vars.WriteItem(Settings::SEPAON, true); },
                [&ib, templ, &state] { Copy_Template_FReports(ib, templ, state.paths.F_ReportPath); },
                [&ib, templ](const QString& table, const QString& matching) {
                    Copy_Template_Table(ib, templ, table, {}, matching);
                }};
        };
        checked.preAdaption = [hooks](const QString& old) {
            auto context = hooks();
            S_DB_Pre_Strukturanpassung(context, old);
        };
        checked.postAdaption = [hooks](const QString& old) {
            auto context = hooks();
            S_DB_Post_Strukturanpassung(context, old);
            // Said already; the steps stay pending and come again at the next start.
            if (!S_DB_Updates(context, MainStructureDate))
                throw Abort();
        };
    } else if (kind == QLatin1String("O")) {
        checked.templateName = names.OBJ_T_DATABASE_NAME;
        checked.preAdaption = O_DB_Pre_Strukturanpassung;
        checked.postAdaption = O_DB_Post_Strukturanpassung;
    } else if (kind == QLatin1String("U")) {
        checked.templateName = names.UDB_T_DATABASE_NAME;
    } else if (kind == QLatin1String("F")) {
        checked.templateName = names.FIBU_T_DATABASE_NAME;
        // Without a bookkeeping module the F check runs with no steps before or after the
        // adaption.
        if (TDMBu* bookkeeping = m_modules.bookkeeping) {
            checked.preAdaption = [bookkeeping](const QString& old) { bookkeeping->F_DB_Pre_Strukturanpassung(old); };
            checked.postAdaption = [bookkeeping](const QString& old) { bookkeeping->F_DB_Post_Strukturanpassung(old); };
        }
    }
    // The fifth argument is the kind letter, passed unchanged to the member CompareDatabasesOK.
    const auto compare = [this](const QString& master, const QString& target, const QString& version,
                                const QString& oldVersion, const QString& mode) {
        return CompareDatabasesOK(master, target, version, oldVersion, mode);
    };
    return structure::CheckDBVersion(checked, file, compare);
}

} // namespace qel
