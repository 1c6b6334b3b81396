#pragma once

#include <QDate>
#include <QString>

namespace qel {

class TQELR;

// The two lists the club form prepares itself: the members of chosen statuses with the
// contribution of their status, and the entries and exits of a period.

enum class ClubListResult { Shown, NothingFound, NotLoaded };

// "MITGLIEDER_SCHMAL_BEITRAG": the club's members that are not archived, of the status letters
// given ("A", "P", "E", ... one letter per status), each with the member price of its status's
// cost type in the year (1010 A, 1110 P, 1210 E; other statuses 0) in BEITRAG. Order "MNR" or
// "NAME,VORNAME"; anything else is refused with "Unbekannte Sortierung".
ClubListResult PrintContributionList(TQELR& reports, int idVe, int year, const QString& letters, const QString& order);

// The counts of the movement statistics.
struct MemberMovementCounts {
    int entries = 0;
    int exits = 0;
    int deceased = 0;
    int ownNotice = 0;
    int clubNotice = 0;
    int current = 0;
};
MemberMovementCounts CountMemberMovement(TQELR& reports, int idVe, const QDate& from, const QDate& to);

// "MITGLIEDER_BEWEGUNG": the members who entered (GRUND "Eintritt") or left (GRUND their exit
// reason) the club between the dates, with their years of membership (MJAHRE), and the counts
// in the memos. False when the definition did not load.
bool PrintMemberMovement(TQELR& reports, int idVe, const QDate& from, const QDate& to);

} // namespace qel
