/*
 * Registers the parcel and lessor list windows and three lease print commands under their keys. A
 * window factory returns null when its constructor throws, after the error has been shown. A print
 * command does nothing while there is no report module and shows any failure of the print. The
 * lambdas hold the context and registry by reference, so both must outlive the registered entries.
 */
#include "members_plots/ui/ParcelWindows.h"

#include "members_plots/LeasePrints.h"
#include "members_plots/ui/TfFlurstuecke.h"
#include "members_plots/ui/TfVerpacht.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "reports/TQELR.h"
#include "reports/ui/TfMonatsdlg.h"

#include <functional>

namespace qel {

namespace {

template <typename Window>
QWidget* openList(AppContext& context)
{
    // Stays null when construction throws, so the registry receives null and no window.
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
    // The main menu's lease lists of the payment dates.
    auto lease = [&registry, &context](const QString& key, std::function<void(TQELR&)> print) {
        // The command key is "print:" followed by the list key, for example
        // "print:PachtzinsTerminliste".
        registry.registerCommand(QStringLiteral("print:") + key, [&context, print] {
            if (TQELR* reports = context.reports())
                runGuarded([&] { print(*reports); }, context.prompter());
        });
    };
    lease(QStringLiteral("Pachtzinsueberweisung"), [](TQELR& r) { Print_Pachtzinsueberweisung(r); });
    lease(QStringLiteral("PachtzinsTerminliste"), [](TQELR& r) { Print_PachtzinsTerminliste(r); });
    // This variant passes "V" and asks for the month through ChooseMonth on the dialog parent only
    // when the print runs.
    lease(QStringLiteral("Pachtzinsueberweisung_Monat:-:V"), [&context](TQELR& r) {
        Print_Pachtzinsueberweisung_Monat(r, {}, QStringLiteral("V"), [&context] { return ChooseMonth(context.dialogParent()); });
    });
}

} // namespace qel
