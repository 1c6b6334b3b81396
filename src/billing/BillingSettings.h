#pragma once

#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// The billing settings of a year: the club's (T_ABRVORG_VE) and the federation's
// (T_ABRVORG_VB), one row per owner and year.

// The garden-house insurance mode as the windows and computations read it: "E" only when the
// row says E; "D" otherwise, also when the club has no settings row for the year.
QString NormalInsuranceMode(const QString& stored);
QString ClubInsuranceMode(db::Database& database, int idVe, int year);
QString ClubInsuranceMode(db::Transaction& transaction, int idVe, int year);

// Whether the club has a settings row for the year: the member charge computation needs one,
// and says NoClubSettingsMessage() without it.
bool HasClubSettings(db::Database& database, int idVe, int year);
QString NoClubSettingsMessage();

// The club's settings row of the year, created with the club and the year (insurance mode D)
// when it is missing; an existing row stays as it is. True when a row was created.
bool EnsureClubSettings(db::Transaction& transaction, int idVe, int year);
// The same for the federation.
bool EnsureFederationSettings(db::Transaction& transaction, int idVb, int year);

// P_SET_VB_ABRVORG_TO_ALL_VE: the federation's settings of the year into every club's settings
// of that year (the columns both know; a club without a row gets one).
void AssignFederationSettingsToClubs(db::Transaction& transaction, int idVb, int year);

} // namespace qel
