#pragma once

namespace qel {

class TfMain;
class WindowRegistry;

// Registers the windows, dialogs and commands of the application shell: the settings dialog,
// the database maintenance and SQL tools, the about box, the program parameters, the SQL
// monitor, the catalog editor and the bookkeeping tools. The shell's commands act on the
// main window itself (database light, menu entries, timers), so they take it whole; its
// context() is what they hand to windows. Call after attachModules().
void registerShellWindows(WindowRegistry& registry, TfMain& main);

} // namespace qel
