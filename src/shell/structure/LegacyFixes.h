#pragma once

#include <QString>

namespace qel::db { class Database; }

namespace qel::structure {

enum class LegacyFixOutcome { Applied, NotNeeded, Failed };

struct LegacyFixResult {
    LegacyFixOutcome outcome = LegacyFixOutcome::NotNeeded;
    QString message; // why it was not needed, or the server's message
};

// Old main databases (structure number below 115) keep the lessors' processing fee
// T_VERPACHT.BGEBUEHR in a type of its own; it belongs on the domain D_FLOAT. The column
// is altered with ALTER TABLE ... TYPE (the system tables are not written directly), and only
// when the table, the column and the domain exist and the column is not on the domain yet.
// A failure is returned, not thrown: the adaption that follows goes on regardless.
LegacyFixResult FixLessorFeeColumnType(db::Database& main);

} // namespace qel::structure
