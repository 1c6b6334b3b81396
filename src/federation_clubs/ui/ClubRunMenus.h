#pragma once

#include <QList>

#include <functional>

class QMenu;
class QWidget;

namespace qel {

class AppContext;

// What the club form's run menus need of the page that hosts them.
struct ClubRunHost {
    std::function<int()> clubKey;
    std::function<int()> year;            // the billing page's year
    std::function<bool()> save;           // writes the grid's pending changes; false: no run
    std::function<QList<qint64>()> marked; // ID_SOLL of the marked preset rows, in marking order
    std::function<QList<qint64>()> shown;  // ID_SOLL of the rows shown (the cost-group tab applies)
    std::function<QList<int>()> markedCostTypes; // ID_KA of the marked preset rows
    std::function<void()> refresh;        // reads the presets again after a run
    QWidget* parent = nullptr;
};

// The calculation and invoice menus of the club form's preset grid: the club's charges towards
// the federation ("V") and the runs over the club's members ("M").
void FillClubChargeCalcMenu(QMenu& menu, AppContext& context, const ClubRunHost& host);
void FillClubInvoiceMenu(QMenu& menu, AppContext& context, const ClubRunHost& host);
void FillMemberCalcMenu(QMenu& menu, AppContext& context, const ClubRunHost& host);
void FillMemberInvoiceMenu(QMenu& menu, AppContext& context, const ClubRunHost& host);

} // namespace qel
