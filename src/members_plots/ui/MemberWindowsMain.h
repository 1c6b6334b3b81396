#pragma once

// How the program's main window opens the member windows. Header only, for main(): it needs
// the main window, which the member library itself does not link.

#include "members_plots/ui/MemberWindows.h"

#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "shell/mainwindow/Globals.h"
#include "shell/ui/MainWindow.h"

#include <memory>

namespace qel {

// The member list under "TfMitglieder", the journals under "TfJournal", and the status choice
// of the main window's status lists.
inline void registerMemberWindows(TfMain& main)
{
    auto layouts = std::make_shared<std::unique_ptr<DbGridLayoutStore>>();
    MemberServicesSource services = [&main, layouts] {
        MemberServices s;
        TDM* dm = main.dm();
        if (dm && !*layouts)
            *layouts = std::make_unique<DbGridLayoutStore>(dm->IB());
        s.db = dm ? &dm->IB() : nullptr;
        s.state = &main.state();
        s.vars = &main.Vars();
        s.verein = &main.aVerein();
        s.dm = dm;
        s.layouts = layouts->get();
        s.selection = globals().DM_QEL_SEL;
        s.checkVerein = [&main] { return main.Checkverein(); };
        s.setCurrentClub = [&main](int idVe) { main.cbVereineSet(idVe); };
        s.formScale = [&main](QWidget& form) { main.FormScale(form); };
        s.setFreeFieldCaption = [&main](QLabel& label, const QString& suffix) { main.Set_FF_Caption(label, suffix); };
        s.storeFreeFieldCaption = [&main](QLabel& label, const QString& suffix) {
            main.Store_FF_Caption(label, suffix);
        };
        s.showTable = [&main](db::Database& database, const QString& table, const QString& sql) {
            main.ShowIBSQLUnitab(database, table, sql);
        };
        s.setPercent = [&main](qint64 position, qint64 total) { main.SetPercent(position, total); };
        return s;
    };
    registerMemberWindows(
        [&main](const QString& key, std::function<QWidget*()> make) {
            main.registerWindow(key, [make]() { return make(); });
        },
        services);
    main.setStatusListDialog([services](TfMain& m) { return ChooseMemberStatuses(services(), &m); });
}

} // namespace qel
