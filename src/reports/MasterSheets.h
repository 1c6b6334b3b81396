#pragma once

#include <QString>

namespace qel {

class TQELR;

// The master sheets of a club, of the federation and of a lessor, and the officials' sheet.

// "VE_STAMMBLATT_VB" (federation edition, figures of the club's charges towards the
// federation, else counted) or "VE_STAMMBLATT_VE" (club edition, figures counted: members by
// status, newspapers, arbour insurances, property-tax cases, and the members charged with the
// accident and liability insurances of the year) of the business year: the club's land
// parcels, the figures and the board positions 1 to 3.
bool Print_Stammblatt_VE(TQELR& reports, int idVe);
// "VB_STAMMBLATT_VB": the federation row, totals over all clubs and the land parcels of all
// clubs ("frxTab1" over TEMP1).
bool Print_Stammblatt_VB(TQELR& reports);
// "STAMMBLATT_VP": the lessor with its land parcels and the number of clubs using them.
bool Print_Stammblatt_VP(TQELR& reports, int idVp);
// The active functions marked for the sheet (board and other functions) of the club's
// members (club 0 or less: all clubs) in TEMP, once each, by club number and function. An
// empty table is reported and left as it is.
void Create_Funktionstabelle_VE(TQELR& reports, int idVe);
// "VE_STAMMBLATT_FKT": the officials' sheet of the club.
bool Print_Fkt_Stammblatt_VE(TQELR& reports, int idVe);

} // namespace qel
