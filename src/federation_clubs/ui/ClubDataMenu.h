#pragma once

#include <functional>

class QMenu;
class QWidget;

namespace qel {

class AppContext;

// The club form's menu "&Daten-Export/Import": the exports of the club's members, plots,
// meters, work hours and readings in the exchange layout, and the spreadsheet import (which
// comes with the data exchange). `club` gives the form's club key.
QMenu* BuildClubDataMenu(AppContext& context, const std::function<int()>& club, QWidget* parent);

// The repairs of readings and charges in the tools menu of the club's billing presets: each
// runs at once for the club (the charge repair for the year, over all clubs), then
// `afterChargeRepair` lets the page read its presets again.
void AddClubRepairActions(QMenu& menu, AppContext& context, const std::function<int()>& club,
                          const std::function<int()>& year, const std::function<void()>& afterChargeRepair = {});

} // namespace qel
