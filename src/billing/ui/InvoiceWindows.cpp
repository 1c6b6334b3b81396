#include "billing/ui/InvoiceWindows.h"

#include "billing/ui/TfRechnungen.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerInvoiceWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfRechnungen"), [&context]() -> QWidget* {
        TfRechnungen* window = nullptr;
        // A list that cannot read its rows shows why and does not open.
        runGuarded([&] { window = new TfRechnungen(context); }, context.prompter());
        return window;
    });
}

} // namespace qel
