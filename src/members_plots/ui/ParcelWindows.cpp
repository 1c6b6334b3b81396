#include "members_plots/ui/ParcelWindows.h"

#include "members_plots/ui/TfFlurstuecke.h"
#include "members_plots/ui/TfVerpacht.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

namespace {

template <typename Window>
QWidget* openList(AppContext& context)
{
    Window* window = nullptr;
    // A list that cannot read its rows shows why and does not open.
    runGuarded([&] { window = new Window(context); }, context.prompter());
    return window;
}

} // namespace

void registerParcelWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfFlurstuecke"), [&context] { return openList<TfFlurstuecke>(context); });
    registry.registerWindow(QStringLiteral("TfVerpacht"), [&context] { return openList<TfVerpacht>(context); });
}

} // namespace qel
