#pragma once

#include <functional>

class QAction;
class QMenu;

namespace qel {

class AppContext;

// What the club form's list prints take from the form.
struct ClubListHost {
    std::function<int()> club;         // the club's key
    std::function<int()> billingYear;  // the year of the billing page
    std::function<bool()> saveClub;    // writes the club row first; false after its message
};

// Entries of the menu the form reaches itself.
struct ClubListActions {
    QAction* mainWaterForm = nullptr;
    QAction* mainPowerForm = nullptr;
    QAction* additionalInsurance = nullptr;
};

// The club form's menu "&Listendruck", in its order. The previews open above the form,
// modal, so closing one leaves the form as it was.
ClubListActions FillClubListMenu(QMenu& menu, AppContext& context, const ClubListHost& host);

} // namespace qel
