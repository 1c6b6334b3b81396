/*
 * Ends the commits that were left unfinished in a database and reports them through the prompter,
 * one information message per ended commit.
 */
#include "foundation/app/InterruptedCommits.h"

#include "foundation/core/Error.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

void FinishInterruptedCommitsTold(db::Database& database, Prompter& prompter, const db::RepairHooks& hooks)
{
    std::vector<db::InterruptedCommit> ended;
    try {
        // A thrown Error is shown once and leaves `ended` empty, so no per-commit messages follow.
        ended = db::FinishInterruptedCommits(database, hooks);
    } catch (const Error& e) {
        prompter.error(QStringLiteral("Unterbrochene Vorgänge der letzten Programmläufe konnten nicht beendet werden:\n")
                       + e.message());
    }
    for (const db::InterruptedCommit& commit : ended)
        prompter.information(db::interruptedCommitReport(commit), QStringLiteral("Unterbrochener Vorgang"));
}

} // namespace qel
