#pragma once

#include <QString>

#include <functional>

class QMenu;
class QObject;

namespace qel {

class FormBinding;
class MemberListData;
class Prompter;
class RecordSet;
class TfrTabG;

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

} // namespace qel
