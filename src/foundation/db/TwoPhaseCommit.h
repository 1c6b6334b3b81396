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
// a description that names the work (`title`, its line breaks and tabs made blanks), the
// commit's lock row and every participant (its transaction number and database: the connection
// string, a local file by its absolute path); then each is committed in the same order. From
// before the first prepare until the last commit the seat holds the commit's lock row in the
// first participant's database (T_FESTSCHREIB_SPERREN, in a transaction of its own that the
// server ends with the seat's connection): so another seat's FinishInterruptedCommits tells a
// commit under way from one whose seat is gone. The main and the bookkeeping databases have that
// table: one of them comes first.
// A failure before every participant has prepared rolls every participant back and throws the
// failure. Once all have prepared none is rolled back here: a commit that fails (a lost
// connection leaves open whether it committed) leaves it and the rest in limbo and throws
// UnfinishedCommit, as a program killed before the last commit does; FinishInterruptedCommits
// ends them alike at the next attachment. A lone participant is simply committed; a lost
// connection during its commit throws UncertainCommit.
// `step`, when set, hears each step done ("vorbereitet <database>", "festgeschrieben <database>"),
// and with a lone participant also the moment before its commit ("festschreiben <database>").
void CommitTogether(const std::vector<Transaction*>& transactions, const QString& title,
                    const std::function<void(const QString& step)>& step = {});

// The commit of a lone participant whose connection broke off during the commit: the server may
// have committed it or not, and this side cannot tell which.
class UncertainCommit : public Error {
public:
    using Error::Error;
};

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

// A commit of CommitTogether found waiting in limbo, as it was ended (or could not be examined).
struct InterruptedCommit {
    QString title;
    QStringList databases; // every participant's database, in order, as the committing seat named it
    // Completed: committed everywhere. Undone: rolled back everywhere. Undecided: its seat is gone,
    // but the first participant's state could not be told, so nothing was ended. Unexamined: it
    // could not be told whether its seat is gone (its lock's database out of reach, or an error
    // while looking), so nothing was ended.
    enum class Outcome { Completed, Undone, Undecided, Unexamined } outcome = Outcome::Undecided;
    // The participants still in limbo (or the database that could not be examined), each with the
    // reason.
    QStringList unresolved;
};

// Seams of FinishInterruptedCommits for tests.
struct RepairHooks {
    // The name a participant's database is attached by, given the name the repair attaches it by
    // (a test makes a name unreachable).
    std::function<QString(const QString& name)> attachName;
    // A participant's database has just been attached (not the database at hand).
    std::function<void(Database& attached)> attached;
};

// Ends the transactions CommitTogether left in limbo in `database`, in every database they
// belong to, where the commit's seat is gone: its lock row, tried without waiting, can be taken,
// or it is gone while the transaction still waits (a live seat holds its row locked, so a row
// deleted or renumbered by hand is put back under the described number and held first; one
// another seat put back is left to that seat). A commit whose lock is held goes on at another
// seat (or is being ended by another seat) and is left alone, unreported, as is one whose
// description names no lock.
// The participants are attached with `database`'s login by the names the committing seat used;
// where such a name does not reach a database (another machine's "localhost"), by the file the
// name holds through `database`'s own server, and that database counts as the participant only
// when the server names that very file or it holds the participant's transaction of this commit
// in limbo. A participant reached by neither name is named in the report.
// The first participant commits first, so the whole commit is completed when the first
// participant's transaction committed, and undone everywhere when it is in limbo or was rolled
// back. Each commit is ended or reported on its own: a failure at one participant (a lost
// connection, a refused probe) is reported with that commit and the others go on. Throws only
// when `database`'s own list of transactions cannot be read. Rows a transaction in limbo wrote
// cannot be read until it ends; call this right after attaching.
std::vector<InterruptedCommit> FinishInterruptedCommits(Database& database, const RepairHooks& hooks = {});

// The German report of an ended commit for the user.
QString interruptedCommitReport(const InterruptedCommit& commit);

} // namespace qel::db
