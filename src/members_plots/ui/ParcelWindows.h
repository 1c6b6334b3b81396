#pragma once

namespace qel {

class AppContext;
class WindowRegistry;

// The land-parcel and lessor windows of the main menu: "TfFlurstuecke" (parcel list) and
// "TfVerpacht" (lessor list with the lease transfers), and the main menu's lease lists.
void registerParcelWindows(WindowRegistry& registry, AppContext& context);

} // namespace qel
