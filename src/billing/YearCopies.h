#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QString>

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }

// The copies of a year's data into another year. Each runs in the caller's transaction (so a
// whole-year copy is one transaction: a failure leaves the target year as it was), replaces
// what the target year holds under the same key instead of doubling it, and never changes or
// deletes a charge that is invoiced (RENR set). A database error propagates.

// --- Club -------------------------------------------------------------------------------------------
// The club's rows of T_VE_SOLL of the old year into the new year, each level through
// P_CLONE_VE_SOLL: the n-th row of a cost type onto the n-th row of the new year.
void CloneClubPresets(db::Transaction& transaction, int idVe, int oldYear, int newYear);

// One marked preset row of the club form's grid.
struct PresetCopy {
    int idKa = 0;
    Money quantity;
    Money price;
    Money total;
    QString status;
    QString printAttachment;
    QString level;
};
// "Markierte Positionen in neues Jahr kopieren": the club's rows of these ids into the year, each
// through P_CLONE_VE_SOLL_ROW like the year copy. The n-th of the rows of a level and cost type
// (in the order of their ids) goes onto the n-th row of that key in the year, so two rows of one
// cost type stay two, and copying them again adds none. Rows of another club or of the year
// itself are left out.
void CopyMarkedClubRowsToYear(db::Transaction& transaction, int idVe, int year, QList<qint64> idSolls);

// "Daten in neues Jahr kopieren" of the club form: the club's presets, its members'
// newspapers, its plots' garden-house insurances, its insurance conditions and gradings, the
// district rates (shared by all clubs) and its billing settings.
void CopyClubYear(db::Transaction& transaction, int idVe, int oldYear, int newYear);
// True when the club already has data of the year that such a copy would replace.
bool ClubYearHasData(db::Database& database, int idVe, int year);

// --- Single plot -------------------------------------------------------------------------------------
// P_CLONE_PARZ_LV: a plot's insurance rows into another year.
void ClonePlotInsurance(db::Transaction& transaction, int idPz, int oldYear, int newYear);

// --- Federation --------------------------------------------------------------------------------------
// The federation's prices (each through P_SET_VB_KA) and then its billing settings.
void CloneFederationPresets(db::Transaction& transaction, int idVb, int oldYear, int newYear);
// P_CLONE_VB_LV: the federation's insurance conditions.
void CloneFederationInsurance(db::Transaction& transaction, int idVb, int oldYear, int newYear);
// "Daten in neues Jahr kopieren" of the federation form: prices, settings, conditions.
void CopyFederationYear(db::Transaction& transaction, int idVb, int oldYear, int newYear);
bool FederationYearHasData(db::Database& database, int idVb, int year);

// --- Year administration (all clubs) -----------------------------------------------------------------
// The steps of "Daten in neues Jahr kopieren" of the year administration, in their order.
enum class YearStep {
    FederationInsurance,    // "Versicherungsbedingungen LV als Vorgaben für Vereine"
    FederationSettings,     // "Abrechnungsbedingungen für Vereinsabrechnungen"
    ClubCharges,            // "Sollpositionen für Vereinsabrechnung (Sollpos. der Vereine) "
    ClubInsurance,          // "Versicherungsbedingungen LV als Vorgaben für Mitglieder"
    ClubSettings,           // "Abrechnungsbedingungen für Mitgliederabrechnungen"
    MemberPresets,          // "Sollvorgaben für Mitgliederabrechnung (Vereinsvorgaben) "
    PlotInsurance,          // "Laubenversicherungen der Parzellen"
    MemberCharges,          // "Sollpositionen Mitglieder (f. VE-Version) ... (wird nicht empfohlen!)"
    Newspapers,             // "Zeitungen"
    DistrictRates,          // "Bodenwerte/Hebesätze"
};
inline constexpr int YearStepCount = 10;
// One step over all clubs (the federation key is 1).
void RunYearStep(db::Transaction& transaction, YearStep step, int oldYear, int newYear);
// True when the target year already holds data of that step.
bool YearStepHasData(db::Database& database, YearStep step, int year);

} // namespace qel
