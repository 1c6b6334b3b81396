#include "bookkeeping/BookkeepingWindows.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

void registerBookkeepingWindows(WindowRegistry& registry, AppContext& context)
{
    if (!context.bookkeeping())
        return;
    registry.registerCommand(QStringLiteral("cmd:Buchhaltungsdatei"), [&context] {
        if (TDMBu* bookkeeping = context.bookkeeping())
            context.prompter().information(bookkeeping->FibuDBFile);
    });
}

} // namespace qel
