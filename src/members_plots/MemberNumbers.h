#pragma once

#include <QtGlobal>

namespace qel {

namespace db { class Transaction; }

// A new member's number is drawn when the member is first saved, inside the saving
// transaction: one above the highest number of the club (archived members count; a member
// without club: of all members). The number is stored as drawn (T_MITGL.MNR_AUTO = 'J'), and
// the database keeps drawn numbers unique per club, so a number that another seat holds in
// its own open save, or took meanwhile, is skipped for the next one. A number typed by hand
// is not drawn: it may repeat (the member form only warns about it).
//
// Gives the member `idMg` (already written in `transaction`) the next number of the club
// `idVe` and returns it. Throws qel::Error when no number could be drawn.
qint64 DrawMemberNumber(db::Transaction& transaction, qint64 idMg, int idVe);

} // namespace qel
