#pragma once

#include "members_plots/MemberQueries.h"

#include "foundation/core/Money.h"

#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// The texts of the land-parcel and lessor windows, in one place: windows and tests use the same.
namespace ParcelMessages {
inline const QString NumberMissing = QStringLiteral("Bitte Flurstücksnummer angeben");
inline const QString DistrictMissing = QStringLiteral("Gemarkung muss bekannt sein wegen Grundsteuer");
inline const QString FormOpen = QStringLiteral("Formular schon geöffnet");
inline const QString TakeArea = QStringLiteral("Übernehmen?");
} // namespace ParcelMessages

// --- Lists -----------------------------------------------------------------------------------------

// The parcel list: every parcel with its lessor and club; only the club's when one is given
// (idVe above 0) and `all` is off.
ListQuery ParcelListQuery(int idVe, bool all);
// The parcels of one club with their lessor's name, place and payment dates (club form page).
ListQuery ClubParcelsQuery(int idVe);
// The parcels of one lessor (lessor form page).
ListQuery LessorParcelsQuery(qint64 idVp);
// The lease periods and the plots of one parcel (parcel form pages).
ListQuery ParcelLeasesQuery(qint64 idFl);
ListQuery ParcelPlotsQuery(qint64 idFl);
// Every lessor (parcel form page "Verpächter").
ListQuery AllLessorsQuery();
// The lessor list: the lessors with a parcel of the club when a club is given (above 0), `all`
// is off and the club has parcels at all; every lessor otherwise.
ListQuery LessorListQuery(db::Database& database, int idVe, bool all);

// One row of the lists above, by its key, for reading it again after a form saved it.
ListQuery ParcelListRowQuery(qint64 idFl);
ListQuery ParcelWithLessorRowQuery(qint64 idFl);
ListQuery LessorRowQuery(qint64 idVp);

// --- Keys ------------------------------------------------------------------------------------------

qint64 NextParcelId(db::Database& database);
qint64 NextLessorId(db::Database& database);

// --- Lessors ---------------------------------------------------------------------------------------

// How many parcels (of all clubs) the lessor leases out.
int LessorParcelCount(db::Database& database, qint64 idVp);
// The sum of the areas of the lessor's parcels (0 without parcels).
Money LessorParcelArea(db::Database& database, qint64 idVp);

// Deletes a lessor who has no parcel left. A lessor with parcels is refused with a message
// naming their count: the parcels are the plots' lease basis and must be given to another
// lessor first.
void DeleteLessor(db::Transaction& transaction, qint64 idVp);
QString LessorHasParcelsMessage(int count);

// Gives the payment date (`which` 1 or 2) to the lessor's parcels of one club; the other
// clubs' parcels keep theirs. Returns the number of parcels changed.
int SetLessorPaymentDate(db::Transaction& transaction, qint64 idVp, int idVe, int which, const QString& date);

// --- Districts -------------------------------------------------------------------------------------

// Whether the district catalogue holds the name (exactly as written).
bool DistrictKnown(db::Database& database, const QString& district);
// Puts a district into the catalogue (kept once when another seat added it meanwhile). An
// empty or blank name is never added: false then.
bool AddDistrict(db::Transaction& transaction, const QString& district);

} // namespace qel
