#pragma once

class QSpinBox;

namespace qel {

class AppContext;
class TDMBu;

// The bookkeeping data module of the current client, connected; "Keine Verbindung zur
// Buchhaltung." otherwise.
TDMBu& ConnectedBooks(AppContext& context);

// The business-year field of the bookkeeping windows ("EGJahr", 1990 to 2200), showing `year`.
QSpinBox* NewYearBox(int year);

} // namespace qel
