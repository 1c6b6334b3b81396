#pragma once

namespace qel {

namespace db { class Database; }
class Prompter;

// Right after attaching a database: ends the commits over several databases that a killed run
// left unfinished in it (db::FinishInterruptedCommits) and tells the user what was done. A
// failure is shown and leaves the rest as it is.
void FinishInterruptedCommitsTold(db::Database& database, Prompter& prompter);

} // namespace qel
