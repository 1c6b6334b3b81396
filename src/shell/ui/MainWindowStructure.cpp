#include "shell/ui/MainWindowStructure.h"

#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/maintenance/ShutdownOnline.h"
#include "foundation/maintenance/StructureHooks.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/settings/Storage.h"
#include "shell/structure/StructureCheck.h"
#include "shell/ui/DbCompareDialog.h"
#include "shell/ui/MainWindow.h"

namespace qel {

namespace {

db::ConnectParams administratorParams(const AppState& state, const QString& database)
{
    db::ConnectParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    params.password = state.conn.DBPassword;
    return params;
}

// The live connection of a kind of database.
db::Database* connectionOf(TfMain& main, const BookkeepingStructure& bookkeeping, const QString& kind)
{
    TDM* dm = main.dm();
    if (kind == QLatin1String("F"))
        return bookkeeping.connection ? bookkeeping.connection() : nullptr;
    if (!dm)
        return nullptr;
    if (kind == QLatin1String("O"))
        return &dm->ODB();
    if (kind == QLatin1String("U"))
        return &dm->UDB();
    return &dm->IB();
}

bool compareDatabases(TfMain& main, const BookkeepingStructure& bookkeeping, const QString& master, const QString& target,
                      const QString& version, const QString& oldVersion, const QString& mode)
{
    const AppState& state = main.state();
    const auto runner = [&main, &bookkeeping, &state, mode, oldVersion](const QString& masterName, const QString& targetName,
                                                                         structure::StructureCallbacks log, QString* script) {
        structure::StructureAdaption::Settings settings;
        settings.kind = mode;
        settings.embedded = state.conn.embedmode;
        settings.service = SetCommonProperties(state.conn.embedmode, state.conn.SQLHost, state.conn.DBPassword);
        settings.password = state.conn.DBPassword;
        settings.oldVersionNumber = structure::OldVersionNumber(oldVersion);
        log.progress = [&main](int position, int maximum) { main.SetPercent(position, maximum); };
        structure::StructureAdaption adaption(settings, log);
        adaption.setBackupOffer([&main, mode] { main.ShowBackup(mode); });
        const bool done = adaption.run(masterName, targetName, connectionOf(main, bookkeeping, mode), script);
        main.SetPercent(0, 0);
        return done;
    };
    return CompareDatabasesOK(runner, !state.conn.embedmode, state.paths.HomeDir + QStringLiteral("UpdateProtokoll.txt"),
                              master, target, version, oldVersion, mode, &main);
}

} // namespace

void WireStructureCheck(TfMain& main, BookkeepingStructure bookkeeping)
{
    auto shared = std::make_shared<BookkeepingStructure>(std::move(bookkeeping));
    const auto compare = [&main, shared](const QString& master, const QString& target, const QString& version,
                                         const QString& oldVersion, const QString& mode) {
        return compareDatabases(main, *shared, master, target, version, oldVersion, mode);
    };
    main.setCompareDatabasesOK(compare);

    main.setCheckDBVersion([&main, shared, compare](const QString& kind, const QString& file, const QString& expected) {
        AppState& state = main.state();
        const DatabaseNames& names = state.names;
        structure::CheckedDatabase checked{kind, connectionOf(main, *shared, kind), {}, expected, {}, {}};
        if (kind == QLatin1String("S")) {
            checked.templateName = names.SDB_T_DATABASE_NAME;
            const auto hooks = [&main, &state] {
                db::Database& ib = main.dm()->IB();
                const db::ConnectParams templ = administratorParams(state, state.names.SDB_T_DATABASE_NAME);
                return MainStructureHookContext{
                    ib, [&main] { main.Vars().WriteItem(QStringLiteral("SEPA"), QStringLiteral("SEPAON"), true); },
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
                S_DB_Updates(context, MainStructureDate);
            };
        } else if (kind == QLatin1String("O")) {
            checked.templateName = names.OBJ_T_DATABASE_NAME;
            checked.preAdaption = O_DB_Pre_Strukturanpassung;
            checked.postAdaption = O_DB_Post_Strukturanpassung;
        } else if (kind == QLatin1String("U")) {
            checked.templateName = names.UDB_T_DATABASE_NAME;
        } else if (kind == QLatin1String("F")) {
            checked.templateName = names.FIBU_T_DATABASE_NAME;
            checked.preAdaption = shared->preAdaption;
            checked.postAdaption = shared->postAdaption;
        }
        return structure::CheckDBVersion(checked, file, compare);
    });
}

} // namespace qel
