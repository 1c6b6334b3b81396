#include "members_plots/ui/PlotWindows.h"

#include "members_plots/ui/TfParzellen.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/db/Database.h"

namespace qel {

void registerPlotWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfParzellen"), [&context]() -> QWidget* {
        if (!context.mainDatabase().isConnected())
            return nullptr;  // no main database yet
        QWidget* window = nullptr;
        runGuarded([&] { window = new TfParzellen(context); }, context.prompter());
        return window;
    });
}

} // namespace qel
