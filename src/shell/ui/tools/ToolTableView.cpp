/*
 * Shows a table of the temporary database either through the environment's showTable callback or
 * in a TfUniTab2 window built here, and also builds such a callback for a given window. showIn
 * fills the grid's print menu with one entry per report. It then runs ShowTMPUnitab2 with the
 * view's title and the window forced read-only, and afterwards restores the read-only flag and
 * empties the print menu again.
 */
#include "shell/ui/tools/ToolTableView.h"

#include "foundation/config/AppState.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/unitab/ui/TfUniTab2.h"

#include <QToolButton>

namespace qel {

namespace {

void showIn(TfUniTab2& window, const TempTableView& view, const std::function<void(const QString&)>& printReport)
{
    TfrTabG* grid = window.frTab();
    // The menu is emptied first so that entries of an earlier view do not stay.
    grid->PrintMenuClear();
    if (printReport)
        for (const QString& report : view.reports)
            grid->AddPrintMenuItem(report, report, [printReport, report] { printReport(report); });
    // The print button is hidden when there is no callback or no report.
    grid->btPrint()->setVisible(printReport && !view.reports.isEmpty());
    const bool wasReadOnly = window.readonly;
    window.readonly = true;
    window.sTitel = view.title;
    window.ShowTMPUnitab2(view.table);
    window.readonly = wasReadOnly;
    grid->PrintMenuClear();
}

} // namespace

ShowTempTableFn UniTabTableShower(TfUniTab2& window, std::function<void(const QString&)> printReport)
{
    // The window is captured by reference, so the callback must not outlive it.
    return [&window, printReport = std::move(printReport)](const TempTableView& view) {
        showIn(window, view, printReport);
    };
}

void ShowToolTable(const ToolsEnvironment& env, const TempTableView& view, QWidget* parent)
{
    // A callback in the environment takes precedence over a window of this function's own.
    if (env.showTable) {
        env.showTable(view);
        return;
    }
    TfUniTab2 window(env.temp, parent);
    window.setLayoutStore(env.layouts);
    if (env.state)
        window.g_username = env.state->CurrentUser;
    if (env.dm)
        window.Set_FB_DB(env.dm->IB());
    showIn(window, view, env.printReport);
}

} // namespace qel
