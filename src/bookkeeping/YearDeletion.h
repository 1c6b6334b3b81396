#pragma once

namespace qel {

namespace db { class Transaction; }

// Lets this transaction delete bookings and accounts of locked years. Closed years stay closed
// for every other writer; only the maintenance commands that delete whole bookkeeping years
// call this for their own transaction.
void AllowDeletingBookkeepingYears(db::Transaction& transaction);

} // namespace qel
