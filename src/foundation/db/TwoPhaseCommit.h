#pragma once

#include "foundation/core/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qel::db {

class Database;
class Transaction;

// Commits transactions of several databases as one. Each is prepared, in the given order, with
// a description that names the work (`title`) and every participant (its transaction number and
// database); then each is committed in the same order. A failure before every participant has
// prepared throws the failure, and the callers' rollback undoes every database. Once all have
// prepared none is rolled back here: a commit that fails (a lost connection leaves open whether
// it committed) leaves it and the rest in limbo and throws UnfinishedCommit, as a program killed
// before the last commit does; FinishInterruptedCommits ends them alike at the next attachment.
// `step`, when set, hears each step done ("vorbereitet <database>", "festgeschrieben <database>").
void CommitTogether(const std::vector<Transaction*>& transactions, const QString& title,
                    const std::function<void(const QString& step)>& step = {});

// A commit of CommitTogether that failed after every participant had prepared. The participants
// not committed wait in limbo for the next attachment.
class UnfinishedCommit : public Error {
public:
    UnfinishedCommit(const QString& message, bool partlyCommitted) : Error(message), m_partlyCommitted(partlyCommitted) {}
    // A participant had committed, so the work will be completed everywhere; otherwise it is
    // still open whether it will be completed or undone everywhere.
    bool partlyCommitted() const noexcept { return m_partlyCommitted; }

private:
    bool m_partlyCommitted;
};

// A commit of CommitTogether that a killed program left unfinished, as it was ended.
struct InterruptedCommit {
    QString title;
    QStringList databases; // every participant's database, in order
    // Completed: committed everywhere. Undone: rolled back everywhere. Undecided: the first
    // participant's database could not be reached, so nothing was ended.
    enum class Outcome { Completed, Undone, Undecided } outcome = Outcome::Undecided;
    // The participants still in limbo, each with the reason.
    QStringList unresolved;
};

// Ends the transactions CommitTogether left in limbo in `database`, in every database they
// belong to (attached with `database`'s connection data). The first participant commits first,
// so the whole commit is completed when the first participant's transaction committed, and
// undone everywhere when it is in limbo or was rolled back. Rows a transaction in limbo wrote
// cannot be read until it ends; call this right after attaching.
std::vector<InterruptedCommit> FinishInterruptedCommits(Database& database);

// The German report of an ended commit for the user.
QString interruptedCommitReport(const InterruptedCommit& commit);

} // namespace qel::db
