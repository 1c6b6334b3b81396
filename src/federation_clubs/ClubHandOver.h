#pragma once

#include <QString>

#include <optional>

namespace qel {

namespace db { class Database; }
struct AppState;
class TVEREIN;

// How the club list hands a club to the rest of the program, and the small rules of the club
// row that the list and the form share.

// The per-user value that remembers the club last opened from the club list.
inline const QString kLastClubParam = QStringLiteral("LASTVID");

// A club opened for editing becomes current everywhere: the shared state's pID_VE, the
// current-club object (when it knows the club; a club not yet saved is made current once it
// is) and, per user, LASTVID.
void OpenedClubBecomesCurrent(AppState& state, TVEREIN& current, db::Database& database, int idVe);

// The key stored as LASTVID for the user; std::nullopt when there is none or it is no number.
std::optional<int> LastOpenedClub(db::Database& database, const QString& user);

// Whether opening a club connects its bookkeeping database: only in the club edition; there,
// with bookkeeping per club (VE_FIBU) only for a club that keeps it (MITFIBU "J"), otherwise
// for every club.
bool OpeningConnectsBookkeeping(bool federationEdition, bool bookkeepingPerClub, const QString& mitFibu);

// MITFIBU of a new club: "N" in the federation edition, "J" in the club edition.
QString NewClubMitFibu(bool federationEdition);

// The payment mode (yearly/half-yearly) applies only to direct debits.
bool PaymentModeApplies(const QString& zahlart);

// The IBAN as stored: without blanks of any kind, upper-cased.
QString CompactIban(const QString& iban);

// The main window's club box entry for a club: "name | key".
QString ClubBoxEntry(const QString& verein, int idVe);

} // namespace qel
