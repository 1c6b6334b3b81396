#include "billing/ui/BillingWindows.h"

#include "billing/ui/ChargeRuns.h"

#include "billing/ui/TfJahresVerw.h"
#include "billing/ui/TfKostenarten.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerBillingWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfKostenarten"), [&context]() -> QWidget* {
        TfKostenarten* window = nullptr;
        // A window that cannot read its rows shows why and does not open.
        runGuarded([&] { window = new TfKostenarten(context); }, context.prompter());
        return window;
    });
    // A charge run cut off at an earlier run of the program is told at the start.
    registry.registerStartNotice([&context] { TellCutOffChargeRuns(context); });
    // The year administration: a modal dialog of the file menu.
    registry.registerCommand(QStringLiteral("TfJahresVerw"), [&context] {
        TfJahresVerw dialog(context, context.dialogParent());
        dialog.exec();
    });
}

} // namespace qel
