#pragma once

#include <functional>

namespace qel {

class AppContext;

// Asks for the month of a monthly list: 1..12, 0 when cancelled (TfMonatsdlg in the program).
using MonthChooser = std::function<int()>;

// The lease transfers of a month ("Überweisungen analog zu Pachtzahlungs-Liste erzeugen"):
// the month's due lease payments are read as the monthly lease list leaves them in TEMP
// (lessors of the current club's parcels; with `allLessors` in the federation edition every
// lessor), and after "Zugehörige Überweisungen erzeugen?" turned into credit transfers of the
// transfer list, paid from the federation's account (federation edition) or the current
// club's, which then pays only its own parcels. The run is written in one transaction:
// stopped or failed, it leaves nothing behind; the closing message says what was written.
void RunLeaseTransfers(AppContext& context, bool allLessors, const MonthChooser& chooseMonth);

} // namespace qel
