#pragma once

namespace qel {

namespace db { class Transaction; }

// Closed years stay closed for every writer but two, each marked for its own transaction only.

// Lets this transaction delete bookings, accounts and lock rows of locked years: for the
// maintenance commands that delete whole bookkeeping years.
void AllowDeletingBookkeepingYears(db::Transaction& transaction);

// Lets this transaction write the rows of locked years and the lock rows: for the package
// import that replaces a client's whole books, which checks with LockedYearRows
// (bookkeeping/LockedYearRows.h) that the locked years come out as they were.
void AllowReplacingWholeBooks(db::Transaction& transaction);

} // namespace qel
