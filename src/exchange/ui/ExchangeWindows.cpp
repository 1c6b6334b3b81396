#include "exchange/ui/ExchangeWindows.h"

#include "exchange/ui/TfWUPImport.h"
#include "exchange/ui/TfXMLExport.h"
#include "exchange/ui/TfXMLImport.h"
#include "exchange/ui/TfXMLPackages.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerExchangeWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerCommand(QStringLiteral("TfWUPImport"), [&context] { OpenWupImport(context); });
    registry.registerCommand(QStringLiteral("TfXMLExport"), [&context] { OpenXmlExport(context); });
    registry.registerCommand(QStringLiteral("TfXMLImport"), [&context] { OpenXmlImport(context); });
    registry.registerCommand(QStringLiteral("TfXMLPackages"), [&context] { OpenXmlPackages(context); });
}

} // namespace qel
