#include "exchange/ui/ExchangeWindows.h"

#include "exchange/ui/TfWUPImport.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerExchangeWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerCommand(QStringLiteral("TfWUPImport"), [&context] { OpenWupImport(context); });
}

} // namespace qel
