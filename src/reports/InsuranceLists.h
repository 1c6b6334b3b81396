#pragma once

#include <QString>

namespace qel {

class ListPrint;
class TQELR;

// The insurance lists of the business year: the garden-house insurance with the members'
// accident insurance, the garden-house insurance alone, and the members' accident, liability
// and legal-protection insurances. The current club of the lists restricts them (all clubs
// when none is chosen). A member is recognised by ID_MG; archived members (a NULL mark is not
// archived) carry no accident, liability or legal-protection insurance here.

// "LV_UV" (one row per insured plot, the accident insurance on the member's first row) or
// "LV_UV_VE" (typ "V": one sum row per club over all clubs). quelle "S" takes the accident
// insurance from the members' target charges of cost type 2000 (count BMENGE, amount BMENGE ×
// EBETRAG in cents), "M" from the member's flag UNFALLV (count 1, the club's price). A member
// with accident insurance but no garden-house row gets a row of its own; rows without any
// contribution are left out.
bool Print_LaubenUnfallVersListe(TQELR& reports, const QString& typ, const QString& quelle);
// Fills TEMP as that list does (for the print and the bench); returns the club of the list
// (0: all clubs).
int Fill_LaubenUnfallVersListe(ListPrint& list, const QString& typ, const QString& quelle);
// The same over the simple garden-house insurance ("LV_UV_E", "LV_UV_VE_E").
bool Print_LaubenUnfallVersListe_E(TQELR& reports, const QString& typ, const QString& quelle);
// The garden-house insurance per plot: mode "E" the simple insurance ("VE_LV_E"), else the
// detailed one with the caller's layout (`rep`, "VE_LV_D" when empty).
bool Print_LaubenVersListe(TQELR& reports, const QString& mode, const QString& rep);
// "VE_VERSICHERUNGEN_MG": accident, liability and legal-protection insurance per member from
// the member's flags (the club's prices of cost types 2000, 2200, 2400) ...
bool Print_MitgliederVersicherungenStamm(TQELR& reports);
// ... or from the members' target charges of those cost types (count BMENGE, contribution
// EBETRAG × BMENGE in cents).
bool Print_MitgliederVersicherungenSollSt(TQELR& reports);

} // namespace qel
