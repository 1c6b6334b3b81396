#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// Registers the member windows: the member list under "TfMitglieder", the change journals
// under "TfJournal" and the plot windows (registerPlotWindows).
void registerMemberWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
