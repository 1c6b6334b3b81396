/*
 * Registers the club list as a window factory and the current club's form as a command; both
 * capture the context by reference.
 */
#include "federation_clubs/ui/ClubWindows.h"

#include "federation_clubs/ui/TfVereine.h"
#include "federation_clubs/ui/TfVereinsMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"

namespace qel {

void registerClubWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfVereine"), [&context]() -> QWidget* { return new TfVereine(context); });
    // A command, not a window: the form opens itself and hands nothing back.
    registry.registerCommand(QStringLiteral("TfVereinsMask"), [&context] { OpenCurrentClubForm(context); });
}

} // namespace qel
