#pragma once

#include "exchange/takeover/TakeoverContext.h"

#include <QList>
#include <functional>

namespace qel::db { class Database; }

namespace qel::exchange {

enum class TakeoverOutcome { Finished, Cancelled, Failed };

// Runs the chosen steps (indexes into TakeoverSteps()) in the list's order, each in one
// transaction of its own with its clean-up: committed when the step is through, rolled back
// whole when it is cancelled or fails otherwise than by single rows, which ends the run. A
// step whose source table is missing or unreadable changes nothing and the run goes on.
// `stepDone` is called with the index of each step that was committed.
// The run is recorded while it goes (TakeoverRunMark): a run cut off before its last step stays
// recorded with the steps it went through, until later runs have gone through the missing ones;
// a run that is cancelled or fails is reported as such and leaves no record. A run going on at
// another seat refuses the start (Failed, its message as the error line).
TakeoverOutcome RunTakeover(db::Database& database, const TakeoverSettings& settings, const QList<int>& steps,
                            const TakeoverView& view, const std::function<void(int)>& stepDone = {});

// The business year of a bookkeeping folder: the digits of its last folder name ("/" or "\"
// separate, a trailing one is ignored). Without digits 0, with `message` set to the text the
// window shows.
int BookkeepingYear(const QString& folder, QString* message = nullptr);

// Whether the bookkeeping folder belongs to the business year; otherwise `message` holds what
// the user is told.
bool SameBusinessYear(const QString& folder, int businessYear, QString* message = nullptr);

// "J" or "N".
QString Bool2Text(bool value);

} // namespace qel::exchange
