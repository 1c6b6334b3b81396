/*
 * Drives one takeover run. RunTakeover sorts the chosen step indexes, drops duplicates and indexes
 * out of range, and records the run through TakeoverRunMark. It then runs each step in a database
 * transaction of its own, with a TakeoverContext over one shared TakeoverSource and a copy of the
 * view whose textCut hook counts shortened texts. A step that is refused, or whose source table is
 * missing, is marked as passed and the run goes on. A cancel or any other failure lifts the step's
 * generators again and ends the run. The helpers read a business year from the last folder name of
 * a bookkeeping path.
 */
#include "exchange/takeover/TakeoverRun.h"

#include "exchange/takeover/TakeoverRunMark.h"
#include "exchange/takeover/TakeoverSteps.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/sql/KeySequence.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace qel::exchange {

namespace {

// Trims spaces and any run of trailing separators, then keeps what follows the last "/" or "\", so
// "C:\Daten\2023\" gives "2023". With no separator, both lastIndexOf calls give -1, cut + 1 is 0,
// and the whole path comes back.
QString lastFolderName(const QString& folder)
{
    QString path = folder.trimmed();
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// After a step was rolled back, its generators stand where the step set them, possibly below
// the keys that came back: they are raised to the table's highest key again.
void raiseGenerators(db::Database& database, const QList<ResetGenerator>& generators)
{
    if (generators.isEmpty())
        return;
    // All generators of the failed step are set in one unit of work, apart from the step's
    // transaction, which is already rolled back.
    UnitOfWork::run(database, [&](db::Transaction& transaction) {
        for (const ResetGenerator& reset : generators)
            SetSequenceToHighestKey(transaction, reset.generator, reset.table, reset.key);
    });
}

void reportStepFailure(const TakeoverView& view, const QString& text)
{
    // A view without an error hook drops the text.
    if (view.error)
        view.error(errorLine(text));
}

} // namespace

QString Bool2Text(bool value)
{
    return value ? QStringLiteral("J") : QStringLiteral("N");
}

// Every digit of the last folder name is collected wherever it stands, so "GJ2023a" gives 2023 but
// "J1-2023" gives 12023. A name without digits leaves nothing to convert, so 0 comes back with the
// message.
int BookkeepingYear(const QString& folder, QString* message)
{
    QString digits;
    for (const QChar c : lastFolderName(folder)) {
        if (c.isDigit())
            digits += c;
    }
    bool ok = false;
    const int year = digits.toInt(&ok);
    if (!ok) {
        if (message)
            *message = QStringLiteral("Geschäftsjahr ungültig! (%1)").arg(digits);
        return 0;
    }
    if (message)
        message->clear();
    return year;
}

// Unlike BookkeepingYear, the whole last folder name must convert to a number, so "2023" matches
// 2023 while "GJ2023" fails, even though BookkeepingYear reads 2023 from it.
bool SameBusinessYear(const QString& folder, int businessYear, QString* message)
{
    bool ok = false;
    const int year = lastFolderName(folder).toInt(&ok);
    if (ok && year == businessYear) {
        if (message)
            message->clear();
        return true;
    }
    if (message)
        *message = QStringLiteral("Geschäftsjahr passt nicht zu Buchhaltungsdaten!\n"
                                  "Das Verzeichnis mit den Buchhaltungsdaten muss mit dem Geschäftsjahr übereinstimmen!");
    return false;
}

TakeoverOutcome RunTakeover(db::Database& database, const TakeoverSettings& settings, const QList<int>& steps,
                            const TakeoverView& view, const std::function<void(int)>& stepDone)
{
    const std::vector<TakeoverStep>& all = TakeoverSteps();
    QList<int> order = steps;
    // Steps run in ascending index order, whatever order the caller gave; the sort is also what
    // lets std::unique below drop every duplicate, since it only removes neighbours.
    std::sort(order.begin(), order.end());
    TakeoverSource source(settings.sourceFolder);
    // Every text cut to its column is named; the step and the run count them.
    int stepCuts = 0;
    int runCuts = 0;
    // Steps get this copy; the run's own reports go to the original view. The caller's textCut is
    // never called: each cut line goes to notice instead.
    TakeoverView counting = view;
    counting.textCut = [&](const QString& line) {
        ++stepCuts;
        ++runCuts;
        if (view.notice)
            view.notice(line);
    };
    const auto endOfRun = [&] {
        if (runCuts > 0 && view.notice)
            view.notice(QStringLiteral("In diesem Lauf wurden %1 Texte auf die Länge ihres Feldes gekürzt; jeder steht "
                                       "oben mit Satz, Feld und Länge.").arg(runCuts));
    };
    // After this, every index is valid, so all[size_t(index)] in the loop stays in range.
    order.erase(std::remove_if(order.begin(), order.end(), [&](int index) { return index < 0 || size_t(index) >= all.size(); }),
                order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Recorded before the first step, so that a run cut off is known by the steps it lacks.
    std::unique_ptr<TakeoverRunMark> mark;
    try {
        // Throws when a run goes on at another seat; the run then ends as Failed before any step
        // and records nothing.
        mark = std::make_unique<TakeoverRunMark>(database, order, settings.user);
    } catch (const std::exception& refused) {
        reportStepFailure(view, userMessage(refused));
        return TakeoverOutcome::Failed;
    }
    // Through, cancelled or failed (the latter two told now): the record goes, the run was not cut off.
    const auto endReported = [&] {
        try {
            mark->ended();
        } catch (const std::exception& failure) {
            reportStepFailure(view, userMessage(failure));
        }
    };
    for (const int index : order) {
        const TakeoverStep& step = all[size_t(index)];
        if (view.clearMemos)
            view.clearMemos();
        // Reset per step so the memo below counts only this step's cuts, while runCuts keeps
        // growing.
        stepCuts = 0;
        QList<ResetGenerator> generators;
        try {
            // If anything throws before commit, this transaction leaves scope uncommitted, taking
            // the step's rows and its ERLEDIGT update with it.
            db::Transaction transaction(database);
            TakeoverContext context(step.caption, transaction, source, settings, counting);
            try {
                step.run(context);
                // The record's update sits in the step's own transaction, so the step and its mark
                // are committed together or not at all.
                mark->stepDone(transaction, index);
                transaction.commit();
            } catch (...) {
                // Taken here because the context only lives inside this block, and the handlers
                // below need the generators after the rethrow.
                generators = context.resetGenerators();
                throw;
            }
        } catch (const StepRefusal& refused) {
            raiseGenerators(database, generators);
            if (!refused.message().isEmpty())
                reportStepFailure(view, refused.message());
            mark->stepPassed(index);
            continue;
        } catch (const SourceTableError& missing) {
            raiseGenerators(database, generators);
            reportStepFailure(view, missing.message());
            mark->stepPassed(index);
            continue;
        } catch (const TakeoverCancelled&) {
            raiseGenerators(database, generators);
            if (view.memo)
                view.memo(QStringLiteral("Abgebrochen: %1").arg(step.caption));
            endOfRun();
            endReported();
            return TakeoverOutcome::Cancelled;
        } catch (const std::exception& failure) {
            raiseGenerators(database, generators);
            reportStepFailure(view, QStringLiteral("%1: %2").arg(step.caption, userMessage(failure)));
            endOfRun();
            endReported();
            return TakeoverOutcome::Failed;
        }
        // Reported only for steps that committed.
        if (stepCuts > 0 && view.memo)
            view.memo(QStringLiteral("Gekürzte Texte: %1").arg(stepCuts));
        if (stepDone)
            stepDone(index);
    }
    endOfRun();
    // Should the record stay behind (no connection), it names the run as cut off.
    endReported();
    if (view.progress)
        view.progress(0, 0);
    return TakeoverOutcome::Finished;
}

} // namespace qel::exchange
