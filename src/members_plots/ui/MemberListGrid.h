#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }
class MemberListData;
class TfrTabG;

// How a grid of members opens, the member list's and the club form's members page alike: on
// the list select of `data`, read and written through the provider that applies the member
// list's saving rules in the saving transaction (the journal lines with the rows, the club
// check, a new member's number drawn when automatic numbering is on). A member saved through
// either grid is saved the same way. Errors of the select reach the caller.
void OpenMemberGrid(TfrTabG& frame, MemberListData& data, const QString& layoutKey, const QString& user,
                    db::Database& database);

// Before `data` goes: the frame's provider forgets its rules.
void DetachMemberGrid(TfrTabG& frame);

} // namespace qel
