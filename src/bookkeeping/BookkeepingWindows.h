#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// Registers the bookkeeping's windows and commands under the keys of the main menu: so far
// the database file of the current client, the accounts overview, the settings and the
// year-independent templates. Its entries connect the
// bookkeeping database before they run.
void registerBookkeepingWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
