#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace qel::db { class Database; class Transaction; }

namespace qel {

// The tables of a run that records itself while it goes on (a charge run, a takeover): one lock
// row per run in `lockTable`, keyed by ID_LAUF from `sequence`, and the run's record in
// `recordTable` under the same key. While the run goes on its seat holds the lock row in a
// transaction of its own, which the server lets go of however the seat ends; the others try
// it without waiting, so a record whose lock is free tells of a run cut off, one whose lock is
// held of a run going on. The names come from code only.
struct RunLockTables {
    const char* lockTable;
    const char* recordTable;
    const char* sequence;
};

enum class RunLockState { Running, CutOff, Ended };

// Takes the lock row of run `id` in `transaction` without waiting: false when another
// transaction holds it. A lock row that is not there is held by nobody.
bool TakeRunLock(db::Transaction& transaction, const RunLockTables& tables, qint64 id);

// Whether run `id` goes on (its lock is held), was cut off (its lock is free and its record
// stands) or has ended (its record is gone meanwhile). Tried a few times a moment apart, each in
// a transaction of its own that lets go at once: another seat asking about the same run holds
// the lock row for that moment only.
RunLockState RunStateOf(db::Database& database, const RunLockTables& tables, qint64 id);

void DeleteRunLockRow(db::Transaction& transaction, const RunLockTables& tables, qint64 id);

// The lock rows of runs made good by another, each deleted alone: one another seat is trying
// this moment stays behind, naming no run.
void DeleteRunLockRows(db::Database& database, const RunLockTables& tables, const QList<qint64>& ids);

// A run's lock, held from construction: its lock row drawn and committed, then taken in a
// transaction of its own (`refusal` is thrown when that fails). The run's end deletes its
// record and lock row in transaction() and commits, so that no seat ever finds the lock free
// while the record still stands; release() lets go otherwise.
class HeldRunLock {
public:
    HeldRunLock(db::Database& database, const RunLockTables& tables, const QString& refusal);
    ~HeldRunLock();
    HeldRunLock(const HeldRunLock&) = delete;
    HeldRunLock& operator=(const HeldRunLock&) = delete;

    qint64 id() const { return m_id; }
    bool held() const { return m_holder != nullptr; }
    db::Transaction& transaction() { return *m_holder; }
    // Lets go of the lock (rolling back what its transaction still holds open); with `removeRow`
    // the lock row goes in the same commit. A row left behind names no run: nobody asks about it.
    void release(bool removeRow);

private:
    RunLockTables m_tables;
    qint64 m_id = 0;
    std::unique_ptr<db::Transaction> m_holder;
};

} // namespace qel
