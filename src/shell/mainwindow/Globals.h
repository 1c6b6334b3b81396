#pragma once

namespace qel {

class TfMain;
class TADBs;
class TDMBu;
class TDM;
class TDM_QEL_SEL;
class TQELR;
class TfUniTab2;

// The program's seven long-lived objects, created by main() in this order and valid until the
// program ends. Modules that are not built yet stay null; code reaches them only here.
struct Globals {
    TfMain* fMain = nullptr;        // the main window
    TADBs* ADBs = nullptr;          // temporary tables
    TDMBu* DMBu = nullptr;          // bookkeeping data module
    TDM* DM = nullptr;              // main data module
    TDM_QEL_SEL* DM_QEL_SEL = nullptr; // selection pickers
    TQELR* QELR = nullptr;          // report module
    TfUniTab2* fUniTab2 = nullptr;  // universal table window
};

// The one instance; main() fills it, tests may set what they need and reset it.
Globals& globals();

} // namespace qel
