#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The invoice windows under the keys of the main menu ("Rechnungen": TfRechnungen).
void registerInvoiceWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
