#pragma once

#include "foundation/core/Money.h"

namespace qel {

class TADBs;
class TQELR;

// The lease rows of a federation invoice ("Pachtzins für Flurstück ...") in TEMP, merged into
// one row "Pachtzins für Flurstücke gesamt" for the setting VBRE_FLLIST, the parcels then
// listed below the positions.
struct LeaseMerge {
    bool merged = false;
    Money quantity; // the summed area
    Money amount;   // the summed lease
};

// Merges two or more lease rows of TEMP into the first: quantities and amounts summed, the
// unit price their quotient rounded to four decimals, the others deleted. One row, or rows
// whose quantities sum to 0, stay as they are.
LeaseMerge mergeLeasePositions(TADBs& temp);

// Shows the parcel list ("Child2", "Groupheader2", "Masterdata2", "Groupfooter2", "Footer1")
// and its sums ("sPSumme", "sFlSumme") after a merge, and hides them otherwise.
void showLeaseBands(TQELR& reports, const LeaseMerge& merge);

} // namespace qel
