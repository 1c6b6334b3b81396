#pragma once

#include "billing/InvoiceLevel.h"

#include <QString>

namespace qel {

// What an invoice run tells about the `count` open charges it left out for an amount of 0,00:
// how many, and where the quantities and prices of the level's charges come from, so that a run
// of prices never entered does not end in a bare "0 Rechnungen". Empty for none.
QString ZeroAmountChargesNotice(InvoiceLevel level, int count);

} // namespace qel
