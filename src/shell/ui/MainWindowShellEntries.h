#pragma once

#include "shell/tools/ToolsEnvironment.h"

namespace qel {

class TfMain;
class TfUniTab2;

// What the shell's own menu entries need beyond the main window: the bookkeeping data module
// (its connect; empty until the bookkeeping is there: the bookkeeping commands stay disabled)
// and the universal table window (empty: the tools' own result window).
struct ShellEntryModules {
    BookkeepingAccess bookkeeping;
    TfUniTab2* uniTab = nullptr;
};

// Registers the windows, dialogs and commands of the application shell with the main window:
// the settings dialog, the database maintenance and SQL tools, the federal-state choice, the
// about box, the date dialog, the program parameters, the SQL monitor and the text editor, the
// table editor and the universal table window for the main window's own table views, and the
// start-up's password question. Call after attachModules().
void RegisterShellEntries(TfMain& main, const ShellEntryModules& modules = {});

} // namespace qel
