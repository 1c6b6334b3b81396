#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The list prints of the main menu "Auswertungen" whose routines live in the report module,
// under their "print:" keys (the lease lists of the payment dates register with the parcels) (the key carries the routine's fixed arguments, "-" for empty).
void registerListPrintCommands(WindowRegistry& registry, AppContext& context);

} // namespace qel
