#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// Registers the data-exchange commands: the takeover of the predecessor's tables under
// "TfWUPImport" (menu "WUP-Import").
void registerExchangeWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
