/*
 * Carries one takeover step's work on the main database. Rows are sent through send(), which fits
 * texts to their column lengths, wraps each row in the savepoint WUP_ROW and turns a database
 * refusal into a listed error; execute and readValue run outside any savepoint. The counters are
 * set by startCounting, moved by rowWritten, rowDone and addError, and reported through the
 * TakeoverView callbacks, each of which is checked for presence before it is called.
 * shownStatement and errorLine build the text lines that the memo and the error list show.
 */
#include "exchange/takeover/TakeoverContext.h"

#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/sql/KeySequence.h"

namespace qel::exchange {

namespace {

// Numbers appear unquoted in their typed text, an empty value as the word NULL, dates quoted as
// dd.MM.yyyy, and everything else quoted with inner quotes doubled, so it's becomes 'it''s'.
QString shownLiteral(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Empty: return QStringLiteral("NULL");
    case Value::Type::Int:
    case Value::Type::Money:
    case Value::Type::Double: return typedText(value);
    case Value::Type::Date: return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

} // namespace

QString shownStatement(const QString& sql, const db::Params& params)
{
    QString shown;
    size_t next = 0;
    // Each question mark takes the next parameter in order, and once the parameters run out
    // further question marks stay as they are; e.g. "values (?, ?)" with 5 and "a" shows "values
    // (5, 'a')".
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < params.size())
            shown += shownLiteral(params[next++]);
        else
            shown += c;
    }
    return shown;
}

QString errorLine(const QString& text)
{
    QString line = text;
    // Line breaks become blanks so that a multi-line database message fits on one list line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString password = QStringLiteral("password required :");
    const qsizetype at = line.indexOf(password);
    // Removes all but the last character of the marker, so "password required : x" becomes ": x".
    if (at >= 0)
        line.remove(at, password.size() - 1);
    return line;
}

// Both savepoint statements are prepared once per context and reused for every row; every row uses
// the same savepoint name, which each send sets anew just before its statement.
TakeoverContext::TakeoverContext(QString step, db::Transaction& transaction, TakeoverSource& source,
                                 const TakeoverSettings& settings, const TakeoverView& view)
    : m_step(std::move(step)), m_transaction(transaction), m_source(source), m_settings(settings), m_view(view),
      m_setSavepoint(transaction, QStringLiteral("savepoint WUP_ROW")),
      m_undoSavepoint(transaction, QStringLiteral("rollback to savepoint WUP_ROW"))
{
}

VarArray TakeoverContext::execute(const QString& sql, const db::Params& params)
{
    // The memo gets the statement before it runs; a database error propagates to the caller and
    // ends the step.
    memo(shownStatement(sql, params));
    db::Statement statement(m_transaction, sql);
    return statement.execute(params);
}

Value TakeoverContext::readValue(const QString& sql, const db::Params& params)
{
    db::Statement statement(m_transaction, sql);
    db::ResultSet rows = statement.open(params);
    // Returns the first column of the first row; a query with no row gives an empty Value.
    if (!rows.next())
        return {};
    return rows.value(0);
}

void TakeoverContext::resetGenerator(const QString& generator, const QString& table, const QString& key)
{
    // Names come from the steps' code, never from the source.
    const qint64 highest = SetSequenceToHighestKey(m_transaction, generator, table, key, SequenceMove::AlsoBack);
    // The new value is written to the memo, and the generator, table and key are kept for
    // resetGenerators().
    memo(QStringLiteral("set generator %1 to %2").arg(generator).arg(highest));
    m_generators.append({generator, table, key});
}

std::optional<VarArray> TakeoverContext::send(db::Statement& statement, const db::Params& params, const QString& memoLine,
                                              const QString& who)
{
    // Text limits are looked up once per distinct SQL text and cached; the i-th limit applies to
    // the i-th parameter.
    auto limits = m_textLimits.find(statement.sql());
    if (limits == m_textLimits.end())
        limits = m_textLimits.emplace(statement.sql(), textLimitsOf(m_transaction, statement.sql())).first;
    db::Params fitted = params;
    for (size_t i = 0; i < fitted.size() && i < limits->second.size(); ++i) {
        const TextLimit& limit = limits->second[i];
        // Only text parameters longer than a positive limit are cut; non-text values and limits of
        // zero or less pass unchanged.
        if (limit.length <= 0 || fitted[i].type() != Value::Type::Text)
            continue;
        const QString text = fitted[i].toString();
        const qsizetype length = textLength(text);
        if (length <= limit.length)
            continue;
        fitted[i] = Value(leftText(text, limit.length));
        // The cut is counted even if the database later refuses the row. The line names who, else
        // the memo line, else the step; e.g. a 40-character text in a 30-character field reports
        // 30 and 40.
        ++m_cuts;
        const QString line = QStringLiteral("%1: Feld %2 auf %3 Zeichen gekürzt (der Text hatte %4 Zeichen).")
                                 .arg(who.isEmpty() ? (memoLine.isEmpty() ? m_step : memoLine) : who, limit.field)
                                 .arg(limit.length)
                                 .arg(length);
        // A textCut callback takes the line in place of a notice; either way it is not counted as
        // an error.
        if (m_view.textCut)
            m_view.textCut(errorLine(line));
        else
            notice(line);
    }
    // The shown statement uses the fitted values, so the memo and any error line show what was
    // actually sent.
    const QString shown = shownStatement(statement.sql(), fitted);
    memo(memoLine.isEmpty() ? shown : memoLine);
    // The savepoint is set right before the statement so that a refusal undoes only this row;
    // exceptions other than DbError propagate without the rollback.
    m_setSavepoint.execute();
    try {
        return statement.execute(fitted);
    } catch (const DbError& refused) {
        m_undoSavepoint.execute();
        addError(refused.message() + QStringLiteral(" :  ") + shown);
        return std::nullopt;
    }
}

bool TakeoverContext::removeUnlessKept(const QStringList& statements, const db::Params& params, const QString& who)
{
    // One savepoint covers all the statements, so a failure in any of them also undoes those
    // already run for this row.
    m_setSavepoint.execute();
    try {
        for (const QString& sql : statements)
            db::Statement(m_transaction, sql).execute(params);
        return true;
    } catch (const DbError& kept) {
        m_undoSavepoint.execute();
        // The first line is the guard's own text.
        notice(who + QStringLiteral(": ") + kept.message().section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" Bleibt erhalten."));
        return false;
    }
}

void TakeoverContext::conversionFailed(const QString& statement, const QString& why)
{
    addError(QStringLiteral("Konvertierungsfehler :") + statement + QStringLiteral(" (") + why + QLatin1Char(')'));
}

void TakeoverContext::memo(const QString& line)
{
    if (m_view.memo)
        m_view.memo(line);
}

void TakeoverContext::addError(const QString& text)
{
    // Errors are counted and the counters refreshed; notices are neither.
    ++m_errors;
    if (m_view.error)
        m_view.error(errorLine(text));
    showCounters();
}

void TakeoverContext::notice(const QString& text)
{
    if (m_view.notice)
        m_view.notice(errorLine(text));
}

void TakeoverContext::startCounting(int rows)
{
    // Resets every counter for a new counting step and clears the progress.
    m_rows = rows;
    m_done = 0;
    m_written = 0;
    m_errors = 0;
    m_cuts = 0;
    progress(0, 0);
    showCounters();
}

void TakeoverContext::rowWritten()
{
    ++m_written;
    showCounters();
}

void TakeoverContext::rowDone()
{
    ++m_done;
    progress(m_done, m_rows);
}

void TakeoverContext::summary(const QString& label)
{
    // E.g. 10 rows, 8 written, 2 errors and no cuts give "WUP-Sätze: 10  Übernommen: 8   Fehler:
    // 2"; the cut count appears only when it is above zero.
    memo(label + QString::number(m_rows) + QStringLiteral("  Übernommen: ") + QString::number(m_written)
         + QStringLiteral("   Fehler: ") + QString::number(m_errors)
         + (m_cuts > 0 ? QStringLiteral("   Gekürzt: ") + QString::number(m_cuts) : QString()));
    progress(0, 0);
}

void TakeoverContext::progress(qint64 position, qint64 total)
{
    if (m_view.progress)
        m_view.progress(position, total);
}

void TakeoverContext::showCounters()
{
    if (m_view.counters)
        m_view.counters(m_rows, m_written, m_errors);
}

void TakeoverContext::checkCancel()
{
    // Without a keepGoing callback the step never cancels.
    if (m_view.keepGoing && !m_view.keepGoing())
        throw TakeoverCancelled();
}

void TakeoverContext::afterRow(int row)
{
    if (m_view.afterRow)
        m_view.afterRow(m_step, row);
}

} // namespace qel::exchange
