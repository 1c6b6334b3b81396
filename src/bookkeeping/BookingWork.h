#pragma once

#include <functional>

namespace qel {

namespace db { class Database; class Transaction; }

// Runs bookings (with the numbers drawn for them) in one transaction, committed at the end.
// When another seat holds one of its rows at that moment (an account's balance, a number
// circle) the whole transaction is rolled back and the work runs again from the start, for a
// few seconds at most, while the window shows that it waits for another seat (through a
// server); the conflict is thrown after the last attempt (VoucherCircleBusy for a circle).
// Any other failure is thrown at once.
void RunBookingWork(db::Database& database, const std::function<void(db::Transaction&)>& work);

} // namespace qel
