#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// Registers the club windows: the club list under "TfVereine" (menu "Vereine") and the club
// form of the current club under "TfVereinsMask" (the main window's "Aktueller Verein").
void registerClubWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
