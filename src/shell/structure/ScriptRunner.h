#pragma once

#include "shell/structure/StructureCallbacks.h"

#include <QStringList>

namespace qel::db { class Database; }

namespace qel::structure {

// How a run of the adaption statements ended.
struct RunResult {
    int executed = 0; // statements that ran and were committed
    int total = 0;
    QString failedStatement; // empty when every statement ran
    QString error; // the server's message for it

    bool allExecuted() const { return failedStatement.isEmpty() && executed == total; }
};

// Runs DDL statements one by one on a database, each in a transaction of its own that is
// committed before the next begins (later statements use what earlier ones created). Stops
// at the first failure; what ran before it stays. Reports each statement as a log line and
// the progress as statements done of all.
class ScriptRunner {
public:
    explicit ScriptRunner(db::Database& target, StructureCallbacks callbacks = {});

    RunResult execute(const QStringList& statements);

private:
    db::Database& m_target;
    StructureCallbacks m_callbacks;
};

} // namespace qel::structure
