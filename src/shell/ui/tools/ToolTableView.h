#pragma once

#include "shell/tools/ToolsEnvironment.h"

class QWidget;

namespace qel {

class TfUniTab2;

// Shows a table of the temporary database the way the environment says (env.showTable), or,
// without that, in a universal table window of its own, read-only, with one print entry per
// report of the view.
void ShowToolTable(const ToolsEnvironment& env, const TempTableView& view, QWidget* parent = nullptr);

// The main window's wiring of env.showTable to its universal table window: caption, print
// menu with the view's reports (each calls printReport), the temporary table read-only.
ShowTempTableFn UniTabTableShower(TfUniTab2& window, std::function<void(const QString& report)> printReport);

} // namespace qel
