#pragma once

namespace qel {

namespace db { class Transaction; }

// The club's garden-house insurances and the stored standards of their conditions, each in the
// caller's transaction.

// A new insurance of the club ("Laubenversicherung"): number 1 for the club's first, otherwise
// a number from P_GETNEXT_ID_LVERSICHERUNG that the club does not use yet. Returns the number.
int AddClubInsurance(db::Transaction& transaction, int idVe);

// "als Standard speichern": the club's detailed conditions (P_SET_LV_D_TEMPLATE) or premium
// grading (P_SET_LV_PRSTAFFEL_TEMPLATE) replace the stored standard.
void SaveDetailedStandard(db::Transaction& transaction, int idVe);
void SaveGradingStandard(db::Transaction& transaction, int idVe);
// "gespeicherten Standard laden": the stored standard overwrites the conditions of the
// insurance (P_GET_LV_D_TEMPLATE), or the grading of the insurance and year
// (P_GET_LV_PRSTAFFEL_TEMPLATE).
void LoadDetailedStandard(db::Transaction& transaction, int idVe, int idVer);
void LoadGradingStandard(db::Transaction& transaction, int idVe, int idVer, int year);

} // namespace qel
