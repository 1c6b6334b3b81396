#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The windows and commands of charges and invoicing under the main menu's keys: for now the
// window "Kostenarten und Kostensätze" ("TfKostenarten").
void registerBillingWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
