/*
 * Executes a list of DDL statements on one database, each in its own transaction, logging a line
 * before each and reporting progress after each commit. The first thrown Error ends the run and
 * puts that statement and its message into the result.
 */
#include "shell/structure/ScriptRunner.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel::structure {

ScriptRunner::ScriptRunner(db::Database& target, StructureCallbacks callbacks)
    : m_target(target), m_callbacks(std::move(callbacks))
{
}

RunResult ScriptRunner::execute(const QStringList& statements)
{
    RunResult result;
    result.total = int(statements.size());
    // Progress starts at zero of the total. An empty list therefore reports 0 of 0 and returns a
    // result whose allExecuted() holds.
    m_callbacks.step(0, result.total);
    for (const QString& sql : statements) {
        const int number = result.executed + 1;
        // Only the first line of a multi-line statement is logged, e.g. "[2/5] create table T (".
        m_callbacks.line(QStringLiteral("[%1/%2] %3").arg(number).arg(result.total).arg(sql.section(QLatin1Char('\n'), 0, 0)));
        try {
            db::Transaction transaction(m_target);
            db::Statement(transaction, sql).execute();
            transaction.commit();
        } catch (const Error& e) {
            result.failedStatement = sql;
            result.error = e.message();
            m_callbacks.line(QStringLiteral("Fehler bei Anweisung %1: %2").arg(number).arg(e.message()));
            m_callbacks.line(sql);
            return result;
        }
        ++result.executed;
        m_callbacks.step(result.executed, result.total);
    }
    return result;
}

} // namespace qel::structure
