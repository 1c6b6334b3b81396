#pragma once

#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Database; class Transaction; }

// Board positions of the federation's and the clubs' boards: '1' first chair, '2' second
// chair, '3' treasurer; the federation writes '4' for any other post, a club a blank.
// The entries of the position boxes; a row keeps the entry's first character.
QStringList FederationBoardPositions();
QStringList ClubBoardPositions();
// True for the positions held by one active board member at a time ('1' to '3').
bool IsChairPosition(const QString& vpos);

// The board line of the invoice footer of a member (R_INFO): " Tel: " and the private phone
// (the mobile number when there is no private one), ", " when both are present, " Mail: "
// and the mail address; each value without surrounding blanks; parts without a value are
// left out.
QString BoardInfoText(const QString& privatePhone, const QString& mobilePhone, const QString& email);
// The same from the member's row of T_MITGL; empty when the member is not found.
QString ReadBoardInfo(db::Database& database, qint64 idMg);

// Makes a club's board keep one active holder per chair position: clears the position from
// every other active board row of the club that holds it. The row of `idMg` itself is left
// alone. Runs in the transaction that saves the new holder's row, so both are written or
// neither. Does nothing for the other positions.
void ClearFormerChairHolder(db::Transaction& transaction, int idVe, qint64 idMg, const QString& vpos);

// The club board grid: the board rows of a club (bound value: the club key) with the member's
// name, address, phones and mail, the member's club and archive flag; the active entries or
// the others.
QString ClubBoardSql(bool activeOnly);
// The members a club board row may be given: those of the club (bound value: the club key)
// or, for clubKey <= 0, of every club, not archived, with their club.
QString ClubBoardMemberSql(bool ofOneClub);

// The federation's board and office grids (bound value: the federation key).
QString FederationBoardSql(bool activeOnly);
QString FederationOfficeSql(bool activeOnly);
// The members the federation's board and office rows may be taken from: every club's members
// that are not archived, with their addresses, phones and mail.
QString FederationPersonMemberSql();

} // namespace qel
