#pragma once

#include <QString>
#include <vector>

namespace qel {

// One statement of an SQL script, without its terminator, with the line it starts on.
struct ScriptStatement {
    QString text;
    int line = 0;
};

// Cuts an isql-style script into statements: the terminator is ";" until a "SET TERM x ;"
// changes it (needed around procedure bodies); comments (-- and /* */) and text inside
// quotes never end a statement. SET TERM lines themselves are consumed; comments that stand
// between statements are dropped.
std::vector<ScriptStatement> splitScript(const QString& script);

} // namespace qel
