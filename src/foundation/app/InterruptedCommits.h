#pragma once

#include "foundation/db/TwoPhaseCommit.h"

namespace qel {

class Prompter;

// Right after attaching a database: ends the commits over several databases that a killed run
// left unfinished in it (db::FinishInterruptedCommits) and tells the user each one it ended or
// could not examine, one message each. A failure to read the database's own list is shown and
// leaves the rest as it is.
void FinishInterruptedCommitsTold(db::Database& database, Prompter& prompter, const db::RepairHooks& hooks = {});

} // namespace qel
