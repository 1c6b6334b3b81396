/*
 * Opens the federation form as a modal dialog and registers that command, together with the
 * federation tab window, in the window registry. A form that cannot be constructed is reported as
 * an error message and never shown.
 */
#include "federation_clubs/ui/FederationWindows.h"

#include "federation_clubs/ui/TfVerband.h"
#include "federation_clubs/ui/TfVerbandTab.h"

#include "billing/ui/ChargeRuns.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"

#include <QTimer>

#include <memory>

namespace qel {

void OpenFederationForm(AppContext& context, int idVb, const std::function<int(QDialog&)>& run)
{
    std::unique_ptr<TfVerband> form;
    try {
        form = std::make_unique<TfVerband>(context, idVb, context.dialogParent());
    } catch (const Error& e) {
        context.prompter().error(e.message());
        return;
    }
    // The timer's context object is the form, so the queued call is dropped if the form is already
    // gone; it runs only once an event loop turns, which is inside exec() or the runner.
    form->FormActivate();
    // Once the form is up: the federation's run over its clubs that was cut off is told first.
    QTimer::singleShot(0, form.get(), [&context] { TellCutOffChargeRuns(context, 0); });
    if (run) {
        run(*form);
    } else {
        form->exec();
    }
}

void registerFederationWindows(WindowRegistry& registry, AppContext& context)
{
    // The command always opens with the defaults: federation key 0 and exec() as the runner.
    registry.registerCommand(QStringLiteral("TfVerband"), [&context] { OpenFederationForm(context); });
    registry.registerWindow(QStringLiteral("TfVerbandTab"), [&context]() -> QWidget* { return new TfVerbandTab(context); });
}

} // namespace qel
