#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qel {

namespace db { class Database; class Transaction; }

// One statement of a script as the script runner reads it.
struct ScriptItem {
    QString kind;  // the statement's leading words: "CREATE TABLE", "INSERT", "COMMIT", ...
    QString text;  // without its terminator
    int line = 0;  // where it starts
    QString error; // what is wrong with it; empty when nothing is
};

// Cuts the script into statements (";" or the terminator of SET TERM, comments and quoted text
// respected) and checks each: a quoted text or comment left open, or words that begin no
// statement the runner knows, are errors.
std::vector<ScriptItem> ParseScript(const QString& script);
// True when the script has statements and none of them is in error.
bool ValidateScript(const QString& script);

// "Processed Statement " + kind, the statement and an empty line: what Parse writes to the
// protocol; "Error Line # " + line, the statement and an empty line: what it writes to the
// error list.
QString ProtocolEntry(const ScriptItem& item);
QString ErrorEntry(const ScriptItem& item);

// A script that failed: the statement, where it starts and the server's message.
struct ScriptFailure {
    int line = 0;
    QString statement;
    QString message;
};

// Runs scripts on one database. The statements run in one transaction that stays open
// afterwards, so that the user decides whether to commit it. Definitions (CREATE, ALTER,
// DROP, ...) are committed as soon as they ran, as later statements may need them, and with
// them whatever ran before (SET AUTODDL OFF stops that); COMMIT and ROLLBACK in the script do
// what they say. A statement that fails rolls back what is still open and ends the run.
class ScriptRunnerSession {
public:
    explicit ScriptRunnerSession(db::Database& database);
    ~ScriptRunnerSession();
    ScriptRunnerSession(const ScriptRunnerSession&) = delete;
    ScriptRunnerSession& operator=(const ScriptRunnerSession&) = delete;

    // Called after each statement ran (for the protocol and the pause between statements).
    using StatementHook = std::function<void(const ScriptItem& item)>;

    // Runs the script; false (with failure() set) when a statement failed or the script has
    // an error (nothing runs then).
    bool execute(const QString& script, const StatementHook& afterStatement = {});
    const ScriptFailure& failure() const { return m_failure; }
    int executed() const { return m_executed; }

    // Whether statements ran that are neither committed nor rolled back.
    bool hasUncommittedWork() const { return m_dirty; }
    void commit();
    void rollback();

private:
    void runOne(const ScriptItem& item);
    db::Transaction& transaction();

    db::Database& m_database;
    std::unique_ptr<db::Transaction> m_transaction;
    bool m_dirty = false;
    bool m_autoDdl = true;
    int m_executed = 0;
    ScriptFailure m_failure;
};

// "Commit ausführen?" when the session has uncommitted work: Yes commits, No rolls back.
void AskCommit(ScriptRunnerSession& session);

} // namespace qel
