/*
 * Turns a stored query text into a select with positional parameters and runs it.
 * ParameteriseQuery scans the text once, copying literals, quoted names and comments unchanged and
 * replacing each :NAME with "?". RunSelectQuery then has the database check the statement, asks
 * for one value per name, and reads the rows in a read-only transaction.
 */
#include "shell/mainwindow/QueryFile.h"

#include "shell/tools/SelectGuard.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/Database.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

bool isNameStart(QChar ch)
{
    return ch.isLetter() || ch == u'_';
}

bool isNamePart(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'$';
}

} // namespace

ParameterisedQuery ParameteriseQuery(const QString& text)
{
    ParameterisedQuery result;
    QString& out = result.sql;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        // Doubled quotes are skipped in pairs, so 'it''s' stays one literal. An unclosed quote
        // runs to the end of the text.
        if (ch == u'\'' || ch == u'"') {
            // Literal or quoted name up to its closing quote (a doubled quote stays inside).
            const qsizetype start = i++;
            while (i < n) {
                if (text.at(i) == ch) {
                    if (i + 1 < n && text.at(i + 1) == ch) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += text.mid(start, i - start);
        } else if (ch == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += text.mid(i, stop - i);
            i = stop;
        } else if (ch == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += text.mid(i, stop - i);
            i = stop;
        } else if (ch == u':' && i + 1 < n && isNameStart(text.at(i + 1))) {
            // A colon starts a parameter only when a letter or underscore follows, so "::" and
            // ":1" stay as text. For example, "WHERE J = :JAHR" becomes "WHERE J = ?" with names
            // [JAHR].
            qsizetype end = i + 1;
            while (end < n && isNamePart(text.at(end)))
                ++end;
            result.names << text.mid(i + 1, end - i - 1);
            out += u'?';
            i = end;
        } else {
            out += ch;
            ++i;
        }
    }
    // Trailing semicolons and spaces are stripped repeatedly, so "SELECT 1 ;;" ends as "SELECT 1".
    out = out.trimmed();
    while (out.endsWith(u';'))
        out = out.chopped(1).trimmed();
    return result;
}

std::optional<RecordData> RunSelectQuery(db::Database& database, const QString& text,
                                         const std::function<std::optional<QString>(const QString& name)>& askValue)
{
    const ParameterisedQuery query = ParameteriseQuery(text);
    {
        // Only prepared here, never run (and rolled back): a read-only transaction would refuse
        // to prepare some statements instead of telling what they are.
        db::Transaction check(database);
        // A text that is empty after stripping, such as only ";", is refused without being
        // prepared.
        if (query.sql.isEmpty() || !IsPlainSelect(check, query.sql)) {
            prompter().error(SelectOnlyMessage());
            return std::nullopt;
        }
    }
    db::Params params;
    for (const QString& name : query.names) {
        // Each occurrence is asked for separately, so a name used twice is asked twice. The first
        // cancel ends the run before any query is made.
        const std::optional<QString> value =
            askValue ? askValue(name)
                     : prompter().askText(u':' + name + u'=', QString(), QStringLiteral("Eingabe Abfrageparameter"));
        if (!value)
            return std::nullopt;
        // The values are bound in the order of the "?" marks they replace.
        params.push_back(TypedParameterValue(*value));
    }
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    RecordData data = readQuery(transaction, query.sql, params);
    // If readQuery throws, the commit is skipped and the exception reaches the caller.
    transaction.commit();
    return data;
}

} // namespace qel
