/*
 * Tells whether a recorded run is going on, was cut off or has ended, by whether its lock row can
 * be taken without waiting, and holds such a lock for a run of this seat. TakeRunLock is the probe
 * that RunStateOf and HeldRunLock share. HeldRunLock first commits a new lock row, then keeps it
 * locked in a transaction it owns until release or destruction.
 */
#include "foundation/app/RunLock.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/DbError.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QThread>

namespace qel {

namespace {

// RunStateOf tries up to three times, 20 ms apart, before it treats a held lock as a running run.
constexpr int RunLockAttempts = 3;
constexpr int RunLockPauseMs = 20;

} // namespace

bool TakeRunLock(db::Transaction& transaction, const RunLockTables& tables, qint64 id)
{
    try {
        db::Statement lock(transaction, QStringLiteral("select ID_LAUF from %1 where ID_LAUF = ? with lock")
                                            .arg(QLatin1String(tables.lockTable)));
        db::ResultSet rows = lock.open({id});
        // The row need not exist: an empty result still counts as taken.
        rows.next();
        return true;
    } catch (const DbError& e) {
        // Only a lock conflict means the lock is held; any other database error reaches the
        // caller.
        if (!e.isConflict())
            throw;
        return false;
    }
}

RunLockState RunStateOf(db::Database& database, const RunLockTables& tables, qint64 id)
{
    for (int attempt = 1;; ++attempt) {
        db::Transaction t(database);
        const bool free = TakeRunLock(t, tables, id);
        // For example, a lock free on attempt 2 with a count of 1 gives CutOff. A lock still held
        // on attempt 3 with a count of 1 gives Running, and a count of 0 gives Ended either way.
        if (free || attempt == RunLockAttempts) {
            db::Statement record(t, QStringLiteral("select count(*) from %1 where ID_LAUF = ?")
                                        .arg(QLatin1String(tables.recordTable)));
            db::ResultSet rows = record.open({id});
            if (!rows.next() || rows.value(0).toInt() == 0)
                return RunLockState::Ended;
            return free ? RunLockState::CutOff : RunLockState::Running;
        }
        // Ends this attempt's transaction before the pause, so that the next attempt starts
        // afresh.
        t.rollback();
        QThread::msleep(RunLockPauseMs);
    }
}

void DeleteRunLockRow(db::Transaction& transaction, const RunLockTables& tables, qint64 id)
{
    db::Statement(transaction, QStringLiteral("delete from %1 where ID_LAUF = ?").arg(QLatin1String(tables.lockTable)))
        .execute({id});
}

void DeleteRunLockRows(db::Database& database, const RunLockTables& tables, const QList<qint64>& ids)
{
    for (qint64 id : ids) {
        // Each deletion runs in its own transaction, and a database error on one is swallowed so
        // that the remaining ids are still tried.
        try {
            UnitOfWork::run(database, [&](db::Transaction& t) { DeleteRunLockRow(t, tables, id); });
        } catch (const DbError&) {
        }
    }
}

HeldRunLock::HeldRunLock(db::Database& database, const RunLockTables& tables, const QString& refusal)
    : m_tables(tables)
{
    // The lock row first, held from before the run's record can be seen: a record is never seen
    // without its run's lock held.
    m_id = UnitOfWork::run(database, [&](db::Transaction& t) {
        return db::Statement(t, QStringLiteral("insert into %1 (ID_LAUF) values (next value for %2) returning ID_LAUF")
                                    .arg(QLatin1String(tables.lockTable), QLatin1String(tables.sequence)))
            .execute()
            .at(0)
            .toInt64();
    });
    try {
        m_holder = std::make_unique<db::Transaction>(database);
        if (!TakeRunLock(*m_holder, tables, m_id))
            throw Error(refusal);
    } catch (...) {
        // On any failure after the row was committed, this tries to delete the row and commit
        // before rethrowing; with no holder transaction it does nothing.
        release(true);
        throw;
    }
}

HeldRunLock::~HeldRunLock()
{
    // The destructor keeps the lock row and only rolls back, letting go of the lock.
    release(false);
}

void HeldRunLock::release(bool removeRow)
{
    if (!m_holder)
        return;
    // A database error while deleting or committing is swallowed, and the reset below still ends
    // the transaction.
    try {
        if (removeRow) {
            DeleteRunLockRow(*m_holder, m_tables, m_id);
            m_holder->commit();
        }
    } catch (const DbError&) {
        // Left behind, the row names no run: nobody asks about it.
    }
    m_holder.reset(); // rolls back what is still open: the lock goes
}

} // namespace qel
