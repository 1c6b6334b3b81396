#pragma once

#include "billing/ui/BillingUiSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTabBar;
class QVBoxLayout;
class QWidget;

namespace qel {

class AppContext;
namespace db { class Database; }
class RecordSet;
class TfrTabG;

// What the charge grids of the billing pages share (a club's presets, the federation's prices,
// a member's charges): the cost-type groups as tabs above the grid, the grid, a new row's
// values, and the year a copy goes to.

// The group tabs ("TC_KA") and below them the charge grid ("frTabSoll": cells not edited in
// place, prices with their decimals, the user's layouts), added to `layout`.
struct ChargeGridParts {
    QTabBar* groups = nullptr;
    TfrTabG* grid = nullptr;
};
ChargeGridParts AddChargeGrid(QVBoxLayout& layout, AppContext& context);

// The tab "Alles" that shows every group.
QString AllGroupsTab();
// The groups of the cost types of `bezug` ("M" for members, "V" for clubs), of the active ones
// or of all.
QStringList CostTypeGroups(db::Database& database, const QString& bezug, bool activeOnly);
// Refills the tabs with the groups (blank names left out) and "Alles"; the tab that was current
// stays so, else "Alles". No signal is sent.
void FillGroupTabs(QTabBar& tabs, const QStringList& groups);
// The group of the current tab; "Alles" while there are no tabs.
QString CurrentGroup(const QTabBar& tabs);
// Shows only the rows of the group (field GRUPPE); "Alles", or rows without the field, show all.
void FilterByGroup(RecordSet& rows, const QString& group);

// A new charge row's own values: today, no amounts, group "Sonstiges".
void SetNewChargeValues(RecordSet& rows);

// The charge keys (ID_SOLL) of the marked rows, or of all rows.
QList<qint64> ChargeKeys(TfrTabG& grid, bool markedOnly);

// Asks the year a copy goes to ("Kopiere nach Jahr:"), proposing `proposal`; 0 when cancelled.
int AskTargetYear(QWidget* parent, int proposal, const ModalRunner& runner);

} // namespace qel
