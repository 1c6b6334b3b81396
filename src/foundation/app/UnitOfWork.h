#pragma once

#include "foundation/db/Database.h"
#include "foundation/db/Transaction.h"

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

namespace qel {

class Prompter;
class RecordSet;

// The German text a user sees for a failure: the message of a qel::Error as it stands; for a
// database error a German sentence for the known cases (a row another seat holds or changed,
// a duplicate key, a broken reference) with Firebird's own text as detail.
QString userMessage(const std::exception& failure);

// Shows a failure through the prompter in the one way the program does (an Abort shows
// nothing: its sender has spoken already; a lost connection as ReportLostConnection does).
void reportFailure(const std::exception& failure, Prompter& prompter);

// A failure because the connection to the database server is gone: told as work that was not
// done (nothing of it saved, the input kept for the next OK) and, while the program's
// connections are lost, with the question "Erneut verbinden?", which tries again as often as
// the user says Yes. False for any other failure (nothing shown then).
bool ReportLostConnection(const std::exception& failure, Prompter& prompter);

// One piece of writing work, all or nothing: `work` runs in one read-write transaction on the
// database, which is committed when it returns and rolled back when it throws.
//
//   // Silent form: the failure reaches the caller (who reports it or lets it travel on).
//   int key = UnitOfWork::run(db, [&](db::Transaction& tr) { return WritePlot(tr, plot); });
//
//   // Reported form: false after the error was shown (or the work was aborted).
//   if (!UnitOfWork::runReported(db, [&](db::Transaction& tr) { DeletePlot(tr, id); }))
//       return;
//
// Windows open no transactions of their own; they hand their writing work to this helper.
class UnitOfWork {
public:
    template <typename Work>
    static auto run(db::Database& database, Work&& work) -> std::invoke_result_t<Work&, db::Transaction&>
    {
        db::Transaction transaction(database);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, db::Transaction&>>) {
            work(transaction);
            transaction.commit();
        } else {
            auto result = work(transaction);
            transaction.commit();
            return result;
        }
    }

    // Reading work: `work` runs in one read-only transaction, ended when it returns. What it
    // returns is handed back; a failure reaches the caller.
    //
    //   const QStringList used = UnitOfWork::read(db, [&](db::Transaction& tr) { return TablesUsing(tr, key); });
    template <typename Work>
    static auto read(db::Database& database, Work&& work) -> std::invoke_result_t<Work&, db::Transaction&>
    {
        db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, db::Transaction&>>) {
            work(transaction);
            transaction.commit();
        } else {
            auto result = work(transaction);
            transaction.commit();
            return result;
        }
    }

    // As run(), for long runs whose window must stay responsive while a commit writes: the
    // commit runs on a worker thread and `waiting` is called on this thread about every
    // `intervalMs` until it is done (the connection is left alone meanwhile).
    static void runCommittingAside(db::Database& database, const std::function<void(db::Transaction&)>& work,
                                   const std::function<void()>& waiting, int intervalMs = 100);

    // As run(), with the failure shown through the program's prompter (or the one given).
    static bool runReported(db::Database& database, const std::function<void(db::Transaction&)>& work);
    static bool runReported(db::Database& database, const std::function<void(db::Transaction&)>& work,
                            Prompter& prompter);
};

// Runs work that opens no transaction (reads, dialogs, a run that writes through UnitOfWork
// itself) and shows its failure in the same one way. False after a failure or an Abort.
bool runGuarded(const std::function<void()>& work);
bool runGuarded(const std::function<void()>& work, Prompter& prompter);

// Runs the dialog that edits the current row of `set` (`run` returns the dialog's result); a
// call while `dialogOpen` does nothing. Anything but OK, a failure (shown through the prompter)
// included, cancels the row's edit. True when the dialog ended with OK.
bool runRowDialog(RecordSet& set, bool& dialogOpen, Prompter& prompter, const std::function<int()>& run);

} // namespace qel
