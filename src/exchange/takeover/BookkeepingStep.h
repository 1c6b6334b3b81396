#pragma once

#include "exchange/takeover/TakeoverContext.h"

#include <functional>

namespace qel::exchange {

// What a bookkeeping step does to the business year.
enum class YearAccess {
    Reads,          // nothing (refused only for connection, folder and year)
    WritesYear,     // writes rows of the year: refused when the year is locked
    WritesBookings, // writes accounts or bookings: refused when locked; the balances are recalculated after
};

// The preconditions of the bookkeeping steps: the bookkeeping database of the current client
// is connected, the bookkeeping folder is given and belongs to the business year. Throws
// StepRefusal with the message the user is shown otherwise.
BookkeepingConnection OpenBookkeeping(TakeoverContext& context);

// Runs `work` on the bookkeeping database in a transaction of its own, with the tables of the
// bookkeeping folder as source; committed when `work` is through, before the step's own
// transaction. Returns the connection.
BookkeepingConnection InBookkeeping(TakeoverContext& context, YearAccess access,
                                    const std::function<void(TakeoverContext& books)>& work);

} // namespace qel::exchange
