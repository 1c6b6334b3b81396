#pragma once

#include <QtGlobal>

namespace qel {

class TQELR;

// "STAMMBLATT_MG": the member with one row per plot, the children, functions and awards as
// texts, and the quantities of accident, liability, garden-house insurance and newspapers of
// the member's charges in the year. False when the definition did not load.
bool Print_Stammblatt_MG(TQELR& reports, qint64 idMg, int year);

} // namespace qel
