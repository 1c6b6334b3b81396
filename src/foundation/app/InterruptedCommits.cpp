#include "foundation/app/InterruptedCommits.h"

#include "foundation/core/Error.h"
#include "foundation/db/TwoPhaseCommit.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

void FinishInterruptedCommitsTold(db::Database& database, Prompter& prompter)
{
    try {
        for (const db::InterruptedCommit& commit : db::FinishInterruptedCommits(database))
            prompter.information(db::interruptedCommitReport(commit), QStringLiteral("Unterbrochener Vorgang"));
    } catch (const Error& e) {
        prompter.error(QStringLiteral("Unterbrochene Vorgänge der letzten Programmläufe konnten nicht beendet werden:\n")
                       + e.message());
    }
}

} // namespace qel
