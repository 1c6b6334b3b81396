/*
 * Cuts a script into statements, names each by its leading keywords and marks those it cannot run,
 * then runs them through a session holding one transaction across statements. ParseScript feeds
 * both ValidateScript and ScriptRunnerSession::execute; execute runs nothing while any item has an
 * error, then hands the items in order to runOne, which handles COMMIT, ROLLBACK and isql SET
 * settings itself and sends everything else to the server. The transaction is created on first
 * need and dropped on commit or rollback, and m_dirty tracks whether anything ran since; AskCommit
 * settles what is left.
 */
#include "shell/tools/ScriptEngine.h"

#include "shell/tools/SqlText.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/sql/ScriptSplitter.h"
#include "foundation/interaction/Prompter.h"

#include <QSet>

namespace qel {

namespace {

// Words after which the object kind belongs to the statement's kind.
const QSet<QString> Definitions{QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
                                QStringLiteral("RECREATE"), QStringLiteral("DECLARE")};
// A statement whose first word is not in this set is reported as "Unbekannte Anweisung" and blocks
// the whole run.
const QSet<QString> Known{
    QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
    QStringLiteral("DELETE"), QStringLiteral("MERGE"), QStringLiteral("EXECUTE"), QStringLiteral("CREATE"),
    QStringLiteral("ALTER"), QStringLiteral("DROP"), QStringLiteral("RECREATE"), QStringLiteral("DECLARE"),
    QStringLiteral("COMMENT"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("SET"),
    QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
};
// isql settings that mean nothing here (the connection is UTF8 and dialect 3 anyway).
const QSet<QString> IgnoredSettings{QStringLiteral("NAMES"), QStringLiteral("SQL"), QStringLiteral("ECHO"),
                                    QStringLiteral("LIST"), QStringLiteral("STATS"), QStringLiteral("PLAN"),
                                    QStringLiteral("COUNT"), QStringLiteral("WARNINGS"), QStringLiteral("BAIL")};

// The OR check comes first and applies to any first word: "UPDATE OR INSERT INTO" gives "UPDATE OR
// INSERT". Otherwise "CREATE TABLE T" gives "CREATE TABLE", "EXECUTE PROCEDURE P" gives "EXECUTE
// PROCEDURE", and "INSERT INTO T" gives just "INSERT".
QString kindOf(const QStringList& words)
{
    if (words.isEmpty())
        return {};
    const QString& first = words.first();
    // "UPDATE OR INSERT", "CREATE OR ALTER PROCEDURE" keep their "OR".
    if (words.size() > 2 && words.at(1) == QLatin1String("OR"))
        return words.mid(0, 3).join(QLatin1Char(' '));
    if (words.size() > 1
        && (Definitions.contains(first) || first == QLatin1String("EXECUTE") || first == QLatin1String("SET")))
        return first + QLatin1Char(' ') + words.at(1);
    return first;
}

// Decides which statements AUTODDL commits at once; among SET statements only SET GENERATOR and
// SET STATISTICS count.
bool isDefinition(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    const QString& first = words.first();
    return Definitions.contains(first) || first == QLatin1String("COMMENT") || first == QLatin1String("GRANT")
        || first == QLatin1String("REVOKE")
        || (first == QLatin1String("SET") && words.size() > 1
            && (words.at(1) == QLatin1String("GENERATOR") || words.at(1) == QLatin1String("STATISTICS")));
}

} // namespace

std::vector<ScriptItem> ParseScript(const QString& script)
{
    std::vector<ScriptItem> items;
    for (const ScriptStatement& s : splitScript(script)) {
        ScriptItem item;
        item.text = s.text;
        item.line = s.line;
        const QStringList words = LeadingKeywords(s.text, 3);
        item.kind = kindOf(words);
        // Only the first failing check applies, in this order: open comment, open quoted text,
        // unknown first word.
        const QString open = UnclosedPart(s.text);
        if (open == QLatin1String("/*"))
            item.error = QStringLiteral("Kommentar nicht abgeschlossen");
        else if (!open.isEmpty())
            item.error = QStringLiteral("Text in %1 nicht abgeschlossen").arg(open);
        else if (words.isEmpty() || !Known.contains(words.first()))
            item.error = QStringLiteral("Unbekannte Anweisung");
        items.push_back(item);
    }
    // A comment left open before a statement swallows the rest of the script unseen.
    qsizetype at = 0;
    // The splitter may yield no statement for text behind an open comment, so the whole script is
    // checked once more.
    if (UnclosedPart(script, &at) == QLatin1String("/*")) {
        bool reported = false;
        for (const ScriptItem& item : items)
            reported = reported || !item.error.isEmpty();
        // Added only when no item already reports an error, so the same open comment is not listed
        // twice.
        if (!reported) {
            ScriptItem item;
            item.text = script.mid(at).trimmed();
            item.line = int(script.left(at).count(QLatin1Char('\n'))) + 1;
            item.error = QStringLiteral("Kommentar nicht abgeschlossen");
            items.push_back(item);
        }
    }
    return items;
}

bool ValidateScript(const QString& script)
{
    const std::vector<ScriptItem> items = ParseScript(script);
    // A script that is empty or holds only comments is not valid.
    if (items.empty())
        return false;
    for (const ScriptItem& item : items)
        if (!item.error.isEmpty())
            return false;
    return true;
}

QString ProtocolEntry(const ScriptItem& item)
{
    return QStringLiteral("Processed Statement %1\n%2\n").arg(item.kind, item.text);
}

QString ErrorEntry(const ScriptItem& item)
{
    return QStringLiteral("Error Line # %1\n%2\n").arg(item.line).arg(item.text);
}

ScriptRunnerSession::ScriptRunnerSession(db::Database& database) : m_database(database)
{
}

ScriptRunnerSession::~ScriptRunnerSession() = default;

// A fresh transaction starts on first use, after commit or rollback reset the pointer, or when the
// old one is no longer active.
db::Transaction& ScriptRunnerSession::transaction()
{
    if (!m_transaction || !m_transaction->isActive())
        m_transaction = std::make_unique<db::Transaction>(m_database);
    return *m_transaction;
}

void ScriptRunnerSession::commit()
{
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
    // Dropped even when inactive, so the next statement always starts a new transaction.
    m_transaction.reset();
    m_dirty = false;
}

void ScriptRunnerSession::rollback()
{
    if (m_transaction && m_transaction->isActive())
        m_transaction->rollback();
    m_transaction.reset();
    m_dirty = false;
}

void ScriptRunnerSession::runOne(const ScriptItem& item)
{
    const QStringList words = LeadingKeywords(item.text, 3);
    // words is never empty here: execute only runs items without errors, and an item without an
    // error has a known first word.
    const QString& first = words.first();
    if (first == QLatin1String("COMMIT")) {
        commit();
        return;
    }
    // Only "ROLLBACK" and "ROLLBACK WORK" end the transaction; "ROLLBACK TO SAVEPOINT x" goes to
    // the server.
    if (first == QLatin1String("ROLLBACK") && (words.size() < 2 || words.at(1) == QLatin1String("WORK"))) {
        rollback();
        return;
    }
    if (first == QLatin1String("SET") && words.size() > 1) {
        if (words.at(1) == QLatin1String("AUTODDL")) {
            // "SET AUTODDL" and "SET AUTODDL ON" switch it on, only an explicit OFF switches it
            // off; the setting lasts across execute calls.
            m_autoDdl = words.size() < 3 || words.at(2) != QLatin1String("OFF");
            return;
        }
        if (IgnoredSettings.contains(words.at(1)))
            return;
    }
    db::Statement statement(transaction(), item.text);
    // Rows are fetched to the end and discarded, so the statement runs fully.
    if (statement.hasCursor()) {
        db::ResultSet rows = statement.open();
        while (rows.next()) {
        }
    } else {
        statement.execute();
    }
    m_dirty = true;
    // The commit takes along everything that ran earlier in the open transaction, not just this
    // definition.
    if (m_autoDdl && isDefinition(words))
        commit();
}

bool ScriptRunnerSession::execute(const QString& script, const StatementHook& afterStatement)
{
    m_failure = {};
    m_executed = 0;
    const std::vector<ScriptItem> items = ParseScript(script);
    for (const ScriptItem& item : items) {
        // All items are checked before any runs, so a faulty script changes nothing.
        if (!item.error.isEmpty()) {
            m_failure = {item.line, item.text, item.error};
            return false;
        }
    }
    for (const ScriptItem& item : items) {
        try {
            runOne(item);
        } catch (const Error& e) {
            m_failure = {item.line, item.text, e.message()};
            // If the rollback fails as well, the transaction object is still dropped so the
            // session stays usable; the statement's message is kept as the failure.
            try {
                rollback();
            } catch (const Error&) {
                m_transaction.reset();
                m_dirty = false;
            }
            return false;
        }
        // Counts statements handled without error, including COMMIT and ignored SET lines, before
        // the hook sees them.
        ++m_executed;
        if (afterStatement)
            afterStatement(item);
    }
    return true;
}

void AskCommit(ScriptRunnerSession& session)
{
    // Nothing to ask when no statement ran since the last commit or rollback.
    if (!session.hasUncommittedWork())
        return;
    if (prompter().confirm(QStringLiteral("Commit ausführen?")))
        session.commit();
    else
        session.rollback();
}

} // namespace qel
