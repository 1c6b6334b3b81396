#pragma once

#include "billing/ui/BillingUiSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QObject;
class QPushButton;
class QSpinBox;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace qel {

class AppContext;
namespace db { class Database; }
class Prompter;
class RecordSet;
class TfrTabG;

// What the charge grids of the billing pages share (a club's presets, the federation's prices,
// a member's charges): the cost-type groups as tabs above the grid, the grid and its row
// dialog, a new row's values, the page's year and the year a copy goes to.

// The group tabs ("TC_KA") and below them the charge grid named `gridName` (cells not edited in
// place, prices with their decimals, the user's layouts), added to `layout`. Changing the tab
// unmarks the rows and shows those of the new group. A new row (the navigator's insert) and a
// double click open the row dialog the page gives (editRowsWith).
class ChargeGrid {
public:
    ChargeGrid(QVBoxLayout& layout, AppContext& context, const QString& gridName);

    QTabBar* groups() const { return m_groups; }
    TfrTabG* grid() const { return m_grid; }
    RecordSet& rows() const;

    // Refills the tabs with the groups (blank names left out) and "Alles"; the tab that was
    // current stays so, else "Alles". No signal is sent.
    void setGroups(const QStringList& groups);
    // The group of the current tab; "Alles" while there are no tabs.
    QString group() const;
    // Shows only the rows of the current tab's group.
    void showGroup();

    // `edit` opens the row dialog on the current row: after a double click, and on a new row
    // appended by the navigator's insert or newRow().
    void editRowsWith(QObject* owner, std::function<void()> edit);
    void newRow();
    // Runs the row dialog (`run` shows it) over the current row; nothing while one is open.
    // Anything but OK cancels the row's edit. True after OK.
    bool runRowDialog(const std::function<int()>& run);
    bool dialogOpen() const { return m_dialogOpen; }
    // The row dialog over the current charge (a row with its key ID_SOLL); after OK `written`
    // gets the key.
    void editCharge(const std::function<int()>& run, const std::function<void(qint64 key)>& written);

    // The charge keys (ID_SOLL) of the marked rows, or of all rows.
    QList<qint64> keys(bool markedOnly) const;

private:
    AppContext& m_context;
    QTabBar* m_groups = nullptr;
    TfrTabG* m_grid = nullptr;
    std::function<void()> m_edit;
    bool m_dialogOpen = false;
};

// The tab "Alles" that shows every group.
QString AllGroupsTab();
// The groups of the cost types of `bezug` ("M" for members, "V" for clubs), of the active ones
// or of all.
QStringList CostTypeGroups(db::Database& database, const QString& bezug, bool activeOnly);
// Shows only the rows of the group (field GRUPPE); "Alles", or rows without the field, show all.
void FilterByGroup(RecordSet& rows, const QString& group);

// A new charge row's own values: today, no amounts, group "Sonstiges".
void SetNewChargeValues(RecordSet& rows);

// `label` and the page's year box named `name` (from `first` to `last`, starting at the
// business year, the calendar year without one), added to `row`.
QSpinBox* AddYearBox(QBoxLayout& row, AppContext& context, const QString& label, const QString& name, int first,
                     int last);
// "Daten in neues Jahr kopieren" with its hint, added to `row`; Enter in an editor does not
// press it.
QPushButton* AddCopyYearButton(QBoxLayout& row, const QString& hint);

// Asks the year a copy goes to ("Kopiere nach Jahr:"), proposing `proposal`; 0 when cancelled.
int AskTargetYear(QWidget* parent, int proposal, const ModalRunner& runner);
// The same for a copy of the shown year: the shown year itself is refused with a message
// (nothing would be copied) and gives 0 too.
int AskCopyTargetYear(QWidget* parent, int shownYear, int proposal, const ModalRunner& runner, Prompter& prompter);

} // namespace qel
