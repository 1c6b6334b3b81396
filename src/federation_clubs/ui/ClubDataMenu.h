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

// The tools of the club's billing presets: the repairs of readings and charges.
QMenu* BuildClubRepairMenu(AppContext& context, const std::function<int()>& club, QWidget* parent);

} // namespace qel
