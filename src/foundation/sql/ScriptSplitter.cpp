/*
 * Splits a script into statements in a single character scan that tracks the current terminator, a
 * line counter and the text of the statement being built. Comments and quoted runs are copied
 * whole, so a terminator inside them is never seen. The finish step trims the collected text and
 * then either turns a SET TERM into the new terminator or stores the statement with the line it
 * started on.
 */
#include "foundation/sql/ScriptSplitter.h"

#include <QRegularExpression>

namespace qel {

namespace {

// "SET TERM ^ ;" (with the current terminator at its end) → "^".
QString setTermArgument(const QString& statement)
{
    // Matches the text collected when the old terminator ends the SET TERM line; "SET TERM ^ "
    // gives "^".
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

std::vector<ScriptStatement> splitScript(const QString& script)
{
    std::vector<ScriptStatement> result;
    QString terminator = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 1;
    const qsizetype n = script.size();

    auto finish = [&]() {
        const QString text = current.trimmed();
        current.clear();
        if (text.isEmpty())
            return;
        // A SET TERM statement is consumed here, not stored. For example, "SET TERM ; " read while
        // the terminator is ^ switches back to ";".
        const QString newTerm = setTermArgument(text);
        if (!newTerm.isEmpty()) {
            terminator = newTerm;
            return;
        }
        result.push_back({text, startLine});
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = script.at(i);
        // Comments before a statement's first word are not part of it.
        const bool beforeStatement = current.trimmed().isEmpty();
        // startLine follows the scan until the first non-blank character of a statement, so blank
        // lines and comments before it do not set its line.
        if (beforeStatement && !c.isSpace())
            startLine = line;

        // A -- comment runs to the line end but leaves the newline itself to the main loop, which
        // counts it.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            if (!beforeStatement)
                current += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            const QString comment = script.mid(i, stop - i);
            // The scan jumps past block comments and quotes, so their newlines are counted here.
            line += int(comment.count(QLatin1Char('\n')));
            if (!beforeStatement)
                current += comment;
            i = stop;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is part of the text, so scanning to the next quote suffices.
            const qsizetype end = script.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the script, as an unclosed block comment does.
            const qsizetype stop = end < 0 ? n : end + 1;
            const QString quoted = script.mid(i, stop - i);
            line += int(quoted.count(QLatin1Char('\n')));
            current += quoted;
            i = stop;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            // finish() may switch to a terminator of another length (SET TERM).
            const qsizetype length = terminator.size();
            finish();
            i += length;
            continue;
        }
        if (c == QLatin1Char('\n'))
            ++line;
        current += c;
        ++i;
    }
    // The last statement needs no terminator.
    finish();
    return result;
}

} // namespace qel
