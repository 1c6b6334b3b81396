#include "members_plots/ui/PlotWindows.h"

#include "members_plots/ui/TfParzellen.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerPlotWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfParzellen"), [&context]() -> QWidget* {
        QWidget* window = nullptr;
        // A list that cannot read its rows says why and does not open.
        runGuarded([&] { window = new TfParzellen(context); }, context.prompter());
        return window;
    });
}

} // namespace qel
