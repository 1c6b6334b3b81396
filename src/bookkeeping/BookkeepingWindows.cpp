/*
 * Registers the bookkeeping's menu keys with the window registry. Window keys get a factory that
 * returns a new widget; command keys run code directly, mostly a modal dialog built on the stack.
 * When the context has no bookkeeping module, nothing is registered. Every entry captures the
 * context by reference, so the context must outlive the registry's entries.
 */
#include "bookkeeping/BookkeepingWindows.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/ChartQuestion.h"
#include "bookkeeping/ui/FibuEvaluationCommands.h"
#include "bookkeeping/ui/TfAnlagen.h"
#include "bookkeeping/ui/TfBuStapel.h"
#include "bookkeeping/ui/TfBuchungen.h"
#include "bookkeeping/ui/TfEALDef.h"
#include "bookkeeping/ui/TfFibuOptions.h"
#include "bookkeeping/ui/TfFibuStammdaten.h"
#include "bookkeeping/ui/TfKonten.h"
#include "bookkeeping/ui/TfNewYear.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

void registerBookkeepingWindows(WindowRegistry& registry, AppContext& context)
{
    // Without a bookkeeping module none of these keys is registered, including the evaluation
    // entries at the end.
    if (!context.bookkeeping())
        return;
    registry.registerCommand(QStringLiteral("cmd:Buchhaltungsdatei"), [&context] {
        // The module is fetched again each time the command runs, so it shows FibuDBFile of the
        // connection current at that moment.
        if (TDMBu* bookkeeping = context.bookkeeping())
            context.prompter().information(bookkeeping->FibuDBFile);
    });
    registry.registerWindow(QStringLiteral("TfKonten"), [&context]() -> QWidget* { return new TfKonten(context); });
    registry.registerWindow(QStringLiteral("TfFibuStammdaten"), [&context]() -> QWidget* { return new TfFibuStammdaten(context); });
    // The dialog lives only for the command's call: exec() blocks until it closes, and the dialog
    // is destroyed when the lambda returns.
    registry.registerCommand(QStringLiteral("TfFibuOptions"), [&context] {
        TfFibuOptions dialog(context, context.dialogParent());
        dialog.exec();
    });
    // The windows that book ask for the delivered chart when the year has no accounts.
    registry.registerWindow(QStringLiteral("TfBuchungen"), [&context]() -> QWidget* {
        // This runs before the window is constructed, so a chart created here already exists when
        // the window opens.
        OfferStandardChart(context);
        return new TfBuchungen(context);
    });
    registry.registerCommand(QStringLiteral("TfBuStapel"), [&context] {
        OfferStandardChart(context);
        TfBuStapel dialog(context, context.dialogParent());
        dialog.exec();
    });
    registry.registerWindow(QStringLiteral("TfAnlagen"), [&context]() -> QWidget* {
        OfferStandardChart(context);
        return new TfAnlagen(context);
    });
    registry.registerCommand(QStringLiteral("TfNewYear"), [&context] {
        TfNewYear dialog(context, context.dialogParent());
        dialog.exec();
    });
    registry.registerCommand(QStringLiteral("TfEALDef"), [&context] {
        TfEALDef dialog(context, context.dialogParent());
        dialog.exec();
    });
    // The evaluation entries go into the same registry under the same context.
    registerFibuEvaluations(registry, context);
}

} // namespace qel
