#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The plot windows the main window opens: the plot list under "TfParzellen". Called by
// registerMemberWindows.
void registerPlotWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
