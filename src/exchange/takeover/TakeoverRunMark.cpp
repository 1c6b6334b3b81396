/*
 * Keeps the records of takeover runs in T_WUP_LAEUFE, each beside a lock row with the same id.
 * Step lists are stored as comma-framed text. readTakeoverRuns pairs each record with the state of
 * its lock, which is how running and cut-off runs are told apart. TakeoverRunMark refuses while a
 * run goes on elsewhere, takes the lock and inserts its record. stepDone and stepPassed then
 * extend ERLEDIGT step by step. ended() deletes the record in the lock's own transaction and
 * credits the steps it went through to earlier cut-off records, deleting those with nothing left
 * missing.
 */
#include "exchange/takeover/TakeoverRunMark.h"

#include "exchange/takeover/TakeoverSteps.h"
#include "foundation/app/RunLock.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/util/SystemUtils.h"

#include <QSysInfo>

#include <algorithm>

namespace qel::exchange {

namespace {

// ",0,7,12,": each step found by its commas.
QString takeoverStepList(const QList<int>& steps)
{
    QStringList texts;
    for (int step : steps)
        texts << QString::number(step);
    // An empty list is stored as an empty string; takeoverStepsOf reads it back, like ",", as no
    // steps.
    return texts.isEmpty() ? QString() : QLatin1Char(',') + texts.join(QLatin1Char(',')) + QLatin1Char(',');
}

QList<int> takeoverStepsOf(const QString& list)
{
    QList<int> steps;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        steps << part.trimmed().toInt();
    return steps;
}

QString takeoverStepCaption(int step)
{
    const std::vector<TakeoverStep>& all = TakeoverSteps();
    // An index outside the list is named by its number counted from 1, so step 30 reads "Schritt
    // 31".
    return step >= 0 && size_t(step) < all.size() ? all[size_t(step)].caption : QStringLiteral("Schritt %1").arg(step + 1);
}

constexpr RunLockTables TakeoverRunTables{"T_WUP_LAUF_SPERREN", "T_WUP_LAEUFE", "G_ID_WUP_LAUF"};

QList<TakeoverRunRecord> readTakeoverRuns(db::Transaction& transaction)
{
    QList<TakeoverRunRecord> runs;
    db::Statement select(transaction, QStringLiteral("select ID_LAUF, SCHRITTE, ERLEDIGT, NACHGEHOLT, RECHNER, BENUTZER, BEGINN, "
                                                     "STAND from T_WUP_LAEUFE order by BEGINN, ID_LAUF"));
    db::ResultSet rows = select.open();
    while (rows.next()) {
        TakeoverRunRecord run;
        run.id = rows.value(0).toInt64();
        run.steps = takeoverStepsOf(rows.value(1).toString());
        run.done = takeoverStepsOf(rows.value(2).toString());
        run.madeGood = takeoverStepsOf(rows.value(3).toString());
        run.computer = rows.value(4).toString();
        run.user = rows.value(5).toString();
        run.started = rows.value(6).toDateTime();
        run.lastStep = rows.value(7).toDateTime();
        runs << run;
    }
    rows.close();
    // Asked after the rows are read, each in a transaction of its own beside this one.
    QList<TakeoverRunRecord> known;
    for (TakeoverRunRecord& run : runs) {
        const RunLockState state = RunStateOf(transaction.database(), TakeoverRunTables, run.id);
        run.running = state == RunLockState::Running;
        // A state other than Running or Ended is kept with running false, so the record reads as a
        // run cut off.
        if (state != RunLockState::Ended)
            known << run;
    }
    return known;
}

void deleteTakeoverRun(db::Transaction& transaction, qint64 id)
{
    db::Statement(transaction, QStringLiteral("delete from T_WUP_LAEUFE where ID_LAUF = ?")).execute({id});
}

} // namespace

// Takes the smallest chosen step missing from done and ignores madeGood, so it names where this
// run stopped even after later runs made that step good. Example: steps {12,0,7} with done {0}
// gives 7.
int TakeoverRunRecord::reached() const
{
    QList<int> chosen = steps;
    std::sort(chosen.begin(), chosen.end());
    for (int step : chosen) {
        if (!done.contains(step))
            return step;
    }
    return -1;
}

// Example: steps {0,7,12}, done {0} and madeGood {12} give {7}.
QList<int> TakeoverRunRecord::missing() const
{
    QList<int> left;
    for (int step : steps) {
        if (!done.contains(step) && !madeGood.contains(step))
            left << step;
    }
    std::sort(left.begin(), left.end());
    return left;
}

QList<TakeoverRunRecord> ReadTakeoverRuns(db::Database& database)
{
    return UnitOfWork::read(database, [&](db::Transaction& t) { return readTakeoverRuns(t); });
}

QString CutOffTakeoverMessage(const TakeoverRunRecord& run)
{
    const QList<int> missing = run.missing();
    QStringList captions;
    for (int step : missing)
        captions << QStringLiteral("„%1“").arg(takeoverStepCaption(step));
    return QStringLiteral("Die WUP-Übernahme vom %1 um %2 (%3, %4) endete im Schritt „%5“, ohne abgebrochen worden oder "
                          "gescheitert zu sein; die Schritte davor sind übernommen. Nicht übernommen: %6. Führen Sie "
                          "diese Schritte erneut aus, dann ist die Übernahme vollständig.")
        .arg(run.started.toString(QStringLiteral("dd.MM.yyyy")), run.started.toString(QStringLiteral("HH:mm")),
             run.computer, run.user, takeoverStepCaption(run.reached()), captions.join(QStringLiteral(", ")));
}

QString RunningTakeoverMessage(const TakeoverRunRecord& run)
{
    return QStringLiteral("Die WUP-Übernahme läuft gerade an %1 (%2, seit %3 Uhr).")
        .arg(run.computer, run.user, run.started.toString(QStringLiteral("HH:mm")));
}

QStringList TakeoverRunMessages(db::Database& database)
{
    QStringList messages;
    // Each record gives exactly one message, chosen by its lock state.
    for (const TakeoverRunRecord& run : ReadTakeoverRuns(database))
        messages << (run.running ? RunningTakeoverMessage(run) : CutOffTakeoverMessage(run));
    return messages;
}

TakeoverRunMark::TakeoverRunMark(db::Database& database, const QList<int>& steps, const QString& user)
    : m_database(database), m_steps(steps)
{
    // Checked before the lock is taken, so the refusal can name the other seat's computer and
    // user; the lock's own message covers a lock that still cannot be set.
    for (const TakeoverRunRecord& run : ReadTakeoverRuns(database)) {
        if (run.running)
            throw Error(RunningTakeoverMessage(run));
    }
    m_lock = std::make_unique<HeldRunLock>(database, TakeoverRunTables,
                                           QStringLiteral("Die Sperre der WUP-Übernahme ist nicht zu setzen."));
    // The record shares the lock's id, so RunStateOf(run.id) in readTakeoverRuns finds this run's
    // lock.
    m_id = m_lock->id();
    try {
        const QString computer = QSysInfo::machineHostName();
        // An empty user falls back to the Windows user name; both texts are cut to 100 characters
        // before the insert.
        const QString who = user.isEmpty() ? WindowsUserName() : user;
        UnitOfWork::run(database, [&](db::Transaction& t) {
            db::Statement(t, QStringLiteral("insert into T_WUP_LAEUFE (ID_LAUF, SCHRITTE, ERLEDIGT, RECHNER, BENUTZER, "
                                            "BEGINN, STAND) values (?, ?, '', ?, ?, current_timestamp, current_timestamp)"))
                .execute({m_id, takeoverStepList(steps), computer.left(100), who.left(100)});
        });
    } catch (...) {
        // On a failed insert, the lock taken above is released before the error goes on, so the
        // constructor leaves nothing held.
        m_lock->release(true);
        throw;
    }
}

// Ended before its end: the record stays, telling of a run cut off; the lock goes with m_lock.
TakeoverRunMark::~TakeoverRunMark() = default;

void TakeoverRunMark::stepDone(db::Transaction& transaction, int step)
{
    // Works on a copy, so m_done only grows once the update executed without throwing.
    QList<int> done = m_done;
    done << step;
    db::Statement(transaction, QStringLiteral("update T_WUP_LAEUFE set ERLEDIGT = ?, STAND = current_timestamp "
                                              "where ID_LAUF = ?"))
        .execute({takeoverStepList(done), m_id});
    // Counted once the step's commit went through; until then the record still lacks it.
    m_done = done;
}

void TakeoverRunMark::stepPassed(int step)
{
    // Needs a unit of work of its own, because the step's transaction was rolled back.
    UnitOfWork::run(m_database, [&](db::Transaction& t) { stepDone(t, step); });
}

void TakeoverRunMark::ended()
{
    // A second call, or one after the lock is gone, does nothing.
    if (!m_lock || !m_lock->held())
        return;
    // In the transaction that holds the lock: the record goes with the lock in one commit, so
    // that no seat ever finds the lock free while the record still stands.
    db::Transaction& t = m_lock->transaction();
    deleteTakeoverRun(t, m_id);
    // The steps this run went through count for the runs cut off before; a record of which no
    // step is missing any more goes.
    QList<qint64> cleared;
    // Read through the lock's transaction, so this run's deleted record is already absent there;
    // the id check still skips it.
    for (const TakeoverRunRecord& run : readTakeoverRuns(t)) {
        if (run.running || run.id == m_id)
            continue;
        const QList<int> missing = run.missing();
        QList<int> madeGood = run.madeGood;
        // Only steps still missing are credited. Example: missing {7,12} and m_done {7} add 7 and
        // update NACHGEHOLT; m_done {7,12} adds 2 = missing.size(), so the record is deleted.
        for (int step : missing) {
            if (m_done.contains(step))
                madeGood << step;
        }
        // Nothing credited: the record is left as it is.
        if (madeGood.size() == run.madeGood.size())
            continue;
        std::sort(madeGood.begin(), madeGood.end());
        if (madeGood.size() - run.madeGood.size() == missing.size()) {
            deleteTakeoverRun(t, run.id);
            cleared << run.id;
        } else {
            db::Statement(t, QStringLiteral("update T_WUP_LAEUFE set NACHGEHOLT = ? where ID_LAUF = ?"))
                .execute({takeoverStepList(madeGood), run.id});
        }
    }
    // The lock row is deleted in the same commit as the record.
    DeleteRunLockRow(t, TakeoverRunTables, m_id);
    t.commit();
    m_lock->release(false);
    // The lock rows of the cleared records go after the commit, in a separate call; their records
    // are already deleted.
    DeleteRunLockRows(m_database, TakeoverRunTables, cleared);
}

} // namespace qel::exchange
