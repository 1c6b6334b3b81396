#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The windows of the bank payment files under their menu keys: the transfer list "TfUebWList".
void registerPaymentWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
