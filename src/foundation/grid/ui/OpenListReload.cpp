/*
 * Looks up the window opened under the key and, only when it is a ListWindow, has it read its rows
 * again.
 */
#include "foundation/grid/ui/OpenListReload.h"

#include "foundation/app/AppContext.h"
#include "foundation/grid/ui/ListWindow.h"

namespace qel {

void ReloadOpenList(AppContext& context, const QString& key)
{
    if (auto* list = qobject_cast<ListWindow*>(context.openedWindow(key)))
        list->ReloadList();
}

} // namespace qel
