/*
 * Keeps comments and statements in one ordered list and renders them as script text that isql and
 * the script splitter can read back. toText walks the entries while tracking the current
 * terminator, writes a SET TERM line only when a statement needs a different one, and returns to
 * ";" at the end. lines splits that same text, and fromText goes the other way through
 * splitScript, keeping only the statements.
 */
#include "shell/structure/UpdateScript.h"

#include "foundation/sql/ScriptSplitter.h"

#include <algorithm>

namespace qel::structure {

namespace {

// A terminator that does not occur in the statement (bodies may hold "^" in comments).
// Always a single character: the script splitter reads longer ones wrongly when it switches
// back from them.
QString terminatorFor(const QString& sql)
{
    // Candidates are tried in order, and the first one the statement does not contain wins: a body
    // holding ";" and "^" gets "~".
    for (const QChar candidate : QStringLiteral("^~#@!%&|"))
        if (!sql.contains(candidate))
            return QString(candidate);
    // Reached only when the statement contains all eight candidates.
    return QStringLiteral("^");
}

} // namespace

void UpdateScript::addComment(const QString& text)
{
    m_entries.push_back({Entry::Kind::Comment, text});
}

void UpdateScript::addStatement(const QString& sql)
{
    // Trimmed so that the terminator toText appends follows the statement's last visible
    // character.
    m_entries.push_back({Entry::Kind::Statement, sql.trimmed()});
}

void UpdateScript::append(const UpdateScript& other)
{
    m_entries.insert(m_entries.end(), other.m_entries.begin(), other.m_entries.end());
}

QStringList UpdateScript::statements() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        if (e.kind == Entry::Kind::Statement)
            out << e.text;
    return out;
}

QStringList UpdateScript::comments() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        if (e.kind == Entry::Kind::Comment)
            out << e.text;
    return out;
}

int UpdateScript::statementCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry& e) { return e.kind == Entry::Kind::Statement; }));
}

QString UpdateScript::toText() const
{
    QString out;
    QString terminator = QStringLiteral(";");
    // The SET TERM line itself ends with the old terminator, because the reader still splits by
    // it: switching from ";" to "^" writes "SET TERM ^ ;".
    auto switchTo = [&](const QString& wanted) {
        if (wanted == terminator)
            return;
        out += QStringLiteral("SET TERM %1 %2\n").arg(wanted, terminator);
        terminator = wanted;
    };
    for (const Entry& e : m_entries) {
        if (e.kind == Entry::Kind::Comment) {
            for (const QString& line : e.text.split(QLatin1Char('\n')))
                out += QStringLiteral("-- ") + line + QLatin1Char('\n');
            continue;
        }
        // A statement without ";" keeps ";", so plain DDL needs no SET TERM; only PSQL bodies
        // switch.
        switchTo(e.text.contains(QLatin1Char(';')) ? terminatorFor(e.text) : QStringLiteral(";"));
        // A last line with a "--" comment would swallow the terminator.
        const bool commentAtEnd = e.text.section(QLatin1Char('\n'), -1).contains(QLatin1String("--"));
        // Each statement is followed by a blank line, and a trailing "--" comment moves the
        // terminator to a line of its own.
        out += e.text + (commentAtEnd ? QStringLiteral("\n") : QString()) + terminator + QStringLiteral("\n\n");
    }
    // Ends the text with ";" active, so a script whose last statement had a body closes with "SET
    // TERM ; ^".
    switchTo(QStringLiteral(";"));
    return out;
}

QStringList UpdateScript::lines() const
{
    QString text = toText();
    // Only one final newline is removed, so the split does not yield an empty last element for it.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

UpdateScript UpdateScript::fromText(const QString& text)
{
    UpdateScript script;
    // Comments and SET TERM lines are left to splitScript; each statement is trimmed again by
    // addStatement.
    for (const ScriptStatement& s : splitScript(text))
        script.addStatement(s.text);
    return script;
}

} // namespace qel::structure
