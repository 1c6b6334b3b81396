#pragma once

#include <functional>

namespace qel {

namespace db { class Transaction; }

// Copies the fixed-asset register of one year into the next, in the caller's transaction.
void CloneAnlagen_Jahr(db::Transaction& transaction, int oldYear, int newYear);

// What the transfer into the new business year copies.
struct NewYearCopy {
    bool chart = true;   // "Kontenplan": groups, accounts, year-end balances as opening balances
    bool assets = false; // "Anlagen-Daten"
};

// Carries the chosen data of `oldYear` into `oldYear + 1` in the caller's transaction: all of
// it or, when a step fails, nothing (the caller rolls back). A locked target year is refused
// with the lock message before anything is written. `progress` gets 0, 50, 70 and 100.
void CarryIntoNewYear(db::Transaction& transaction, int client, int oldYear, const NewYearCopy& copy,
                      const std::function<void(int percent)>& progress = {});

} // namespace qel
