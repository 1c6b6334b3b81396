/*
 * Builds the club form's export and import menu, and adds the reading repairs to a given menu.
 * Each entry calls the passed functions for the club key, and for repairs the year, only when it
 * is triggered, so it follows the form's current record.
 */
#include "federation_clubs/ui/ClubDataMenu.h"

#include "federation_clubs/ClubExports.h"
#include "federation_clubs/ReadingRepairs.h"
#include "exchange/ui/TfXLSImport.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"

#include <QAction>
#include <QMenu>

namespace qel {

QMenu* BuildClubDataMenu(AppContext& context, const std::function<int()>& club, QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("&Daten-Export/Import"), parent);
    menu->setObjectName(QStringLiteral("ClubDataMenu"));
    // Each action keeps its own copy of `club`, while `context` is captured by reference.
    const auto addExport = [&](const QString& text, ClubExport which) {
        menu->addAction(text, menu, [&context, club, which] { RunClubExport(context, which, club()); });
    };
    addExport(QStringLiteral("&Mitgliederdaten"), ClubExport::Members);
    addExport(QStringLiteral("&Parzellendaten"), ClubExport::Plots);
    addExport(QStringLiteral("W&asserzähler "), ClubExport::WaterMeters);
    addExport(QStringLiteral("Str&omzähler"), ClubExport::ElectricityMeters);
    addExport(QStringLiteral("P&flichtstunden"), ClubExport::WorkHours);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Wasserablesungen"), menu,
                    [&context, club] { RunReadingExport(context, ClubMeter::Water, club()); });
    menu->addAction(QStringLiteral("&Stromablesungen"), menu,
                    [&context, club] { RunReadingExport(context, ClubMeter::Electricity, club()); });
    menu->addSeparator();
    // The import opens with mode "VE" and the menu's parent as the dialog parent.
    menu->addAction(QStringLiteral("&Import"), menu, [&context, parent] { OpenXlsImport(context, QStringLiteral("VE"), parent); });
    return menu;
}

void AddClubRepairActions(QMenu& menu, AppContext& context, const std::function<int()>& club,
                          const std::function<int()>& year, const std::function<void()>& afterChargeRepair)
{
    // One action per repair, in this order.
    for (ReadingRepair which : {ReadingRepair::SettleZeroWater, ReadingRepair::SettleZeroElectricity,
                                ReadingRepair::ReconcileWater, ReadingRepair::ReconcileElectricity,
                                ReadingRepair::FillChargeInvoiceNumbers}) {
        QAction* action = menu.addAction(ReadingRepairText(which), &menu, [&context, club, year, which, afterChargeRepair] {
            // The follow-up runs only for the charge repair, only when RunReadingRepair returns
            // true, and only if one was given.
            if (RunReadingRepair(context, which, club(), year()) && which == ReadingRepair::FillChargeInvoiceNumbers &&
                afterChargeRepair)
                afterChargeRepair();
        });
        // Writes invoice numbers into every club's charges of the year: an admin function.
        if (which == ReadingRepair::FillChargeInvoiceNumbers) {
            // Set at build and again each time the menu is shown, so a later change of
            // adminFunctions is followed.
            action->setVisible(context.state().adminFunctions);
            QObject::connect(&menu, &QMenu::aboutToShow, action,
                             [action, &context] { action->setVisible(context.state().adminFunctions); });
        }
    }
}

} // namespace qel
