/*
 * Registers "TfUebWList"; each call of the factory builds a new transfer list window from the
 * captured context.
 */
#include "payments/ui/PaymentWindows.h"

#include "payments/ui/TfUebWList.h"

#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerPaymentWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfUebWList"), [&context]() -> QWidget* { return new TfUebWList(context); });
}

} // namespace qel
