#pragma once

#include "exchange/takeover/SourceRow.h"
#include "exchange/takeover/TakeoverSource.h"
#include "exchange/takeover/TextLimits.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace qel::db { class Database; }

namespace qel::exchange {

// The bookkeeping database of the current client, once connected.
struct BookkeepingConnection {
    db::Database* database = nullptr;  // null: no connection (its message was shown)
    int client = -1;                   // 0 the federation, else the club's key
};

// What the user chose for a run.
struct TakeoverSettings {
    QString sourceFolder;       // "Verzeichnis zu WUP-Daten:"
    QString bookkeepingFolder;  // "Jahresverzeichnis für Buchhaltungsdaten:"
    bool fromFederation = true; // "von Verbandsversion" (else "von Vereinsversion")
    QString clublessNumber;     // "VNR (alt) von vereinslosen Personen:"
    int businessYear = 0;       // the business year of the main window
    int bookkeepingYear = 0;    // the year of the bookkeeping folder
    QString user;               // who runs it, for the run's record (empty: the login name)
    // Connects the bookkeeping database of the current client (the bookkeeping steps ask).
    std::function<BookkeepingConnection()> bookkeeping;
};

// What a run shows while it goes. Every member may be empty.
struct TakeoverView {
    std::function<void()> clearMemos;                      // both memos, at the start of a step
    std::function<void(const QString&)> memo;              // a line of "mem"
    std::function<void(const QString&)> error;             // an error line for "err" and the protocol
    // A line for "err" and the protocol that is no error (a text cut, a row kept): not counted.
    std::function<void(const QString&)> notice;
    // A text cut to its column, named like a notice; the run counts them.
    std::function<void(const QString&)> textCut;
    std::function<void(int rows, int written, int errors)> counters;
    std::function<void(qint64 position, qint64 total)> progress;
    // Lets pending window messages run; false once the user pressed "Abbruch ".
    std::function<bool()> keepGoing;
    // A question to the user; without it the answer is no.
    std::function<bool(const QString&)> askYesNo;
    // Called after each source row of a step (rows from 1), for tests that act mid-step.
    std::function<void(const QString& step, int row)> afterRow;
};

// "Abbruch ": the running step is rolled back and the run ends.
class TakeoverCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "takeover cancelled"; }
};

// A step that refuses before it changes anything (no bookkeeping, a folder of another year, a
// locked year): its message is listed and the run goes on with the next step.
class StepRefusal : public Error {
public:
    using Error::Error;
};

// A generator a step set to its table's highest key.
struct ResetGenerator {
    QString generator;
    QString table;
    QString key;
};

// One step at work: its transaction on the main database, the source tables, the counters and
// the lines it shows. A row goes to the database under a savepoint of its own: a row the
// database refuses is undone alone, listed and not counted.
class TakeoverContext {
public:
    TakeoverContext(QString step, db::Transaction& transaction, TakeoverSource& source,
                    const TakeoverSettings& settings, const TakeoverView& view);

    const QString& step() const { return m_step; }
    db::Transaction& transaction() { return m_transaction; }
    const TakeoverSettings& settings() const { return m_settings; }
    const TakeoverView& view() const { return m_view; }
    TakeoverSource& source() { return m_source; }
    RecordData select(const QStringList& tables, const QString& sql, const VarArray& params = {})
    {
        return m_source.select(tables, sql, params);
    }

    // A statement of the step's own (clean-up, lookups), outside the row savepoints: a failure
    // ends the step.
    VarArray execute(const QString& sql, const db::Params& params = {});
    Value readValue(const QString& sql, const db::Params& params = {});
    // A key generator set to the highest key left in its table (the run keeps it at least as
    // high as the table's keys should the step be rolled back).
    void resetGenerator(const QString& generator, const QString& table, const QString& key);
    const QList<ResetGenerator>& resetGenerators() const { return m_generators; }

    // Sends one row: the result row of the statement, or std::nullopt when the database refused
    // it (then rolled back to the row's savepoint and listed: message + " :  " + statement).
    // `memoLine` stands in the memo in place of the statement when given. A text longer than
    // the column it is stored in is cut to the column and named with `who` (the row: member
    // number, plot, ...; else the memo line), the column and both lengths.
    std::optional<VarArray> send(db::Statement& statement, const db::Params& params, const QString& memoLine = {},
                                 const QString& who = {});
    // A row that could not be read or converted: "Konvertierungsfehler :" + what was built.
    void conversionFailed(const QString& statement, const QString& why);
    // Runs the statements that delete one row of the target under the row's savepoint. When the
    // database keeps the row (a deletion guard), all of them are undone and `who` is named with
    // the guard's text; false then.
    bool removeUnlessKept(const QStringList& statements, const db::Params& params, const QString& who);

    void memo(const QString& line);
    void addError(const QString& text);
    void notice(const QString& text);

    // Counting steps: rows of the source, rows written, errors; the progress follows the rows.
    void startCounting(int rows);
    void rowWritten();
    void rowDone();
    int written() const { return m_written; }
    int errors() const { return m_errors; }
    // "WUP-Sätze: n  Übernommen: n   Fehler: n", with "   Gekürzt: n" when texts were cut.
    void summary(const QString& label = QStringLiteral("WUP-Sätze: "));
    // Progress without counters.
    void progress(qint64 position, qint64 total);

    // Before each row: lets window messages run; throws TakeoverCancelled after "Abbruch ".
    void checkCancel();
    void afterRow(int row);

private:
    void showCounters();

    QString m_step;
    db::Transaction& m_transaction;
    TakeoverSource& m_source;
    const TakeoverSettings& m_settings;
    const TakeoverView& m_view;
    db::Statement m_setSavepoint;
    db::Statement m_undoSavepoint;
    QList<ResetGenerator> m_generators;
    std::map<QString, std::vector<TextLimit>> m_textLimits; // per statement
    int m_cuts = 0;
    int m_rows = 0;
    int m_done = 0;
    int m_written = 0;
    int m_errors = 0;
};

// The text of a statement with its values in place, for the memo and the error lines (shown
// only; the values travel as parameters).
QString shownStatement(const QString& sql, const db::Params& params);

// An error line as the window lists it: line breaks become blanks, and the prefix of
// "password required :" goes.
QString errorLine(const QString& text);

} // namespace qel::exchange
