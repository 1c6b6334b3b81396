#pragma once

#include "payments/transfers/SepaCheck.h"

namespace qel::exchange {

class TakeoverContext;

// The members (not archived) or clubs whose mandate reference a SEPA file would refuse, each a
// line of the step's error list and the protocol. The references stay as they are, and the
// lines count as no failed row.
void ListUnfitMandates(TakeoverContext& context, MandateHolder holder);

} // namespace qel::exchange
