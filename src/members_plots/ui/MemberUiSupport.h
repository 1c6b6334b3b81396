#pragma once

#include "foundation/core/Value.h"

#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QObject;

namespace qel {

class FormBinding;
class MemberListData;
class Prompter;
class RecordSet;
class TfMitgliedMask;
class TfrTabG;
class TSQLComboBox;

namespace db {
class Database;
}

// The salutation pick list of the member and lessor forms (T_ANREDEN); a salutation of one's
// own may be typed.
TSQLComboBox* SalutationBox(db::Database& db);

// The parcel's or lessor's two lease payment dates (ZAHLTERMIN1, ZAHLTERMIN2) are checked before
// the form saves: a date in no month is refused (PaymentDateProblem). `label` is the form's
// name for them ("Zahltermin", "Zahlungstermin").
void AddPaymentDateChecks(FormBinding& binding, const QString& label);

// Drops the pending edit of the frame's current row (through the binding when one is given);
// a new row leaves the grid.
void CancelGridRow(TfrTabG& frame, FormBinding* binding = nullptr);

// A submenu `caption` of a member grid's functions: "bei markierten Datensätzen setzen" ("J")
// and "... löschen" ("N") of the flag `field`, through `setMarked(field, value)`.
void AddMarkedFlagMenu(QMenu& menu, const QString& caption, const QString& field, QObject* receiver,
                       const std::function<void(const QString& field, const QString& value)>& setMarked);

// Before a member grid opens: its query as the list data build it now (archive mode, clubs).
void SetMemberGridQuery(TfrTabG& frame, const MemberListData& data);

// The navigator's delete of a member grid: the marked members (or the current one) by the
// member rules; `reload` reads the rows again where the deletion asks for it. A failure is
// shown.
void DeleteMarkedMembers(TfrTabG& frame, MemberListData& data, Prompter& prompter, const std::function<void()>& reload);

// Whether a page of the club form may open the form of its current row: there is one, the club
// (a new one, say) is saved first (`saveClub`, may be empty), and no form of the page is open
// (`formShown`: "Formular schon geöffnet").
bool MayOpenRowForm(const RecordSet& set, const std::function<bool()>& saveClub, bool formShown, Prompter& prompter);

// What a visit of the member form left: its result, whether it changed other members too, and
// where the user asked to go on to: the next (1) or previous (-1) member, or the member
// `gotoNext` (the partner).
struct MemberFormVisit {
    int result = 0;
    bool othersChanged = false;
    int autoNext = 0;
    qint64 gotoNext = 0;
    // The row's values in the fields the list is ordered by, as the form found them.
    VarArray orderBefore;
};

// Shows the member form `form` on its row, opened on `page` (the page it is left on when the
// user steps on to another member, else the first page next time), by `runner` (tests) or
// modally, while `shown` points at it.
MemberFormVisit RunMemberForm(TfMitgliedMask& form, int& page, QPointer<TfMitgliedMask>& shown,
                              const std::function<int(TfMitgliedMask&)>& runner);

// The way back from the member form on the row `id` of a member grid: the row is written and
// read again alone (the club's name may have changed), the whole list, keeping the marks, when
// the form changed other members too; after a cancel what a save could not write is dropped
// with its journal lines. A row the form saved with other values in the list's order fields (a
// new member, a new name) moves to its place in that order. A failure is shown once.
void FinishMemberForm(TfrTabG& frame, MemberListData& data, Prompter& prompter, qint64 id, const MemberFormVisit& visit);

} // namespace qel
