#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// Registers the member windows: the member list under "TfMitglieder" and the change journals
// under "TfJournal".
void registerMemberWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
