#pragma once

#include "shell/structure/SchemaModel.h"
#include "shell/structure/ScriptRunner.h"
#include "shell/structure/StructureCallbacks.h"
#include "shell/structure/UpdateScript.h"

namespace qel::db { class Database; }

namespace qel::structure {

// The outcome of an adaption: the script that ran, how far it got, and what a comparison
// made afresh afterwards still finds.
struct AdaptionResult {
    UpdateScript script;
    RunResult run;
    UpdateScript remaining; // the fresh comparison (comments of what is left alone included)

    // Every statement ran and the fresh comparison has no statement left.
    bool success() const { return run.allExecuted() && !remaining.hasStatements(); }
};

// Brings a database to the structure of its template: reads both structures, compares them,
// runs the statements and checks the result with a new comparison. Both connections must be
// open while it works; the target should be in exclusive use (the caller shuts it down).
class StructureAdapter {
public:
    StructureAdapter(db::Database& templ, db::Database& target, StructureCallbacks callbacks = {});

    // The statements that adapt the target (and the comment lines of what stays).
    UpdateScript compare();
    // Runs the statements of the script one by one, then compares afresh.
    AdaptionResult execute(const UpdateScript& script);
    // The same for a script text, e.g. the protocol the user saw (comment lines are skipped).
    AdaptionResult execute(const QString& scriptText);
    // compare() and execute() in one.
    AdaptionResult adapt();

private:
    db::Database& m_template;
    db::Database& m_target;
    StructureCallbacks m_callbacks;
};

} // namespace qel::structure
