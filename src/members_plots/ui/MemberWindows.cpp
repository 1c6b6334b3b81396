/*
 * Registers the factories of the member list and journal windows under their keys, then leaves the
 * plot windows and the member list dialogs to their own registration functions. Each factory
 * builds its window on demand and reports a failed construction instead of throwing.
 */
#include "members_plots/ui/MemberWindows.h"

#include "members_plots/ui/MemberDateListDialogs.h"
#include "members_plots/ui/PlotWindows.h"
#include "members_plots/ui/TfJournal.h"
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

namespace {

// A window that cannot open (its rows could not be read) says why and gives none.
template <typename Window>
WindowRegistry::WindowFactory opening(AppContext& context)
{
    // The context is captured by reference, so it must outlive every factory held by the registry.
    return [&context]() -> QWidget* {
        QWidget* window = nullptr;
        // If the constructor throws, runGuarded shows the error and `window` stays null, so the
        // factory returns nullptr.
        runGuarded([&] { window = new Window(context); }, context.prompter());
        return window;
    };
}

} // namespace

void registerMemberWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfMitglieder"), opening<TfMitglieder>(context));
    registry.registerWindow(QStringLiteral("TfJournal"), opening<TfJournal>(context));
    registerPlotWindows(registry, context);
    registerMemberListDialogs(registry, context);
}

} // namespace qel
