#pragma once

// How the main window opens the club windows. Header only, for the program's main(): it
// needs the main window, which the club library itself does not link.

#include "federation_clubs/ui/ClubWindowHost.h"
#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/TfVereinsMask.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/GridLayoutStore.h"
#include "shell/mainwindow/Globals.h"
#include "shell/mainwindow/MainMenu.h"
#include "shell/ui/MainWindow.h"

#include <QComboBox>

#include <memory>

namespace qel {

// The club windows' view of the main window and the program's long-lived objects.
class MainWindowClubHost final : public ClubWindowHost {
public:
    explicit MainWindowClubHost(TfMain& main) : m_main(main) {}

    AppState& state() override { return m_main.state(); }
    TVEREIN& currentClub() override { return m_main.aVerein(); }
    TStorage& settings() override { return m_main.Vars(); }
    db::Database& mainDatabase() override { return m_main.dm()->IB(); }
    TDM* dataModule() override { return m_main.dm(); }
    GridLayoutStore* layoutStore() override
    {
        if (!m_layouts && m_main.dm())
            m_layouts = std::make_unique<DbGridLayoutStore>(m_main.dm()->IB());
        return m_layouts.get();
    }
    TDM_QEL_SEL* pickers() override { return globals().DM_QEL_SEL; }
    QWidget* window() override { return &m_main; }

    void formScale(QWidget& form) override { m_main.FormScale(form); }
    void setPagePainter(QWidget* control) override { m_main.SetPagePainter(control); }
    void setPercent(qint64 position, qint64 total) override { m_main.SetPercent(position, total); }
    void setFreeFieldCaption(QLabel& label, const QString& suffix) override { m_main.Set_FF_Caption(label, suffix); }
    void storeFreeFieldCaption(QLabel& label, const QString& suffix) override
    {
        m_main.Store_FF_Caption(label, suffix);
    }
    void closeClientDatasets(QObject* owner) override { m_main.CloseClientDatasets(owner); }

    void syncClubFollowers(int idVe) override { m_main.sendClubSynchro(ClubListSyncKinds(), idVe); }
    void showClubInBox(int idVe) override { m_main.cbVereineSet(idVe); }
    bool connectBookkeeping() override { return globals().DMBu && globals().DMBu->ConnectToFiBu(); }

private:
    TfMain& m_main;
    std::unique_ptr<DbGridLayoutStore> m_layouts;
};

// The club list under "TfVereine" (menu "Vereine") and the club form for the current club
// under "TfVereinsMask" (the main window's "Aktueller Verein").
inline void registerFederationClubWindows(TfMain& main)
{
    auto host = std::make_shared<MainWindowClubHost>(main);
    main.registerWindow(QStringLiteral("TfVereine"), [host]() -> QWidget* { return new TfVereine(*host); });
    main.registerCommand(QStringLiteral("TfVereinsMask"), [host]() { OpenCurrentClubForm(*host); });
}

} // namespace qel
