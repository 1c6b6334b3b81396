#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qel { class HeldRunLock; }
namespace qel::db { class Database; class Transaction; }

namespace qel::exchange {

// The takeover commits step by step, so a run cut off (the program killed, the connection lost)
// leaves the earlier steps taken over and the later ones not. A run records itself before its
// first step (table T_WUP_LAEUFE, with the steps chosen) and notes each step it went through in
// the transaction that commits the step; it removes its record after its last step, and also
// when the user cancelled it or it failed (both were reported when they happened). The steps a
// run went through count for the runs cut off before it: a record goes once a later run went
// through each of its missing steps. While it
// runs its seat holds the run's lock row (T_WUP_LAUF_SPERREN) in a transaction of its own,
// which the server lets go of however the seat ends; the others try it without waiting, so a
// record whose lock is free tells of a run cut off, one whose lock is held of a run going on.
struct TakeoverRunRecord {
    qint64 id = 0;
    QList<int> steps;     // chosen, as places in TakeoverSteps()
    QList<int> done;      // gone through (committed, or refused without a change)
    QList<int> madeGood;  // missing when it was cut off, gone through by later runs since
    QString computer;
    QString user;
    QDateTime started;    // server time
    QDateTime lastStep;   // when the last step went through (server time); the start before that
    bool running = false; // its seat holds its lock

    // The step it was cut off in: the first one chosen it did not go through (-1: none).
    int reached() const;
    // The steps chosen that neither it nor a later run went through, in the list's order.
    QList<int> missing() const;
};

// The recorded runs, cut off or going on, oldest first. A run that ends while it is asked about
// is left out.
QList<TakeoverRunRecord> ReadTakeoverRuns(db::Database& database);

// "Die WUP-Übernahme vom <Datum> um <Uhrzeit> (<Rechner>, <Benutzer>) endete vor ihrem letzten
// Schritt: sie kam bis „<Schritt>“ ..." naming the steps that are missing and that running them
// again completes the run.
QString CutOffTakeoverMessage(const TakeoverRunRecord& run);
// "Die WUP-Übernahme läuft gerade an <Rechner> (<Benutzer>, seit <Uhrzeit>)."
QString RunningTakeoverMessage(const TakeoverRunRecord& run);
// The messages of every recorded run, cut off or going on, for the takeover window.
QStringList TakeoverRunMessages(db::Database& database);

// A takeover run being recorded. The constructor takes the run's lock and records it, each
// committed at once; it refuses with qel::Error (RunningTakeoverMessage) when a run goes on at
// another seat, recording nothing then. stepDone() is called in the transaction that commits a
// step, stepPassed() for a step that refused without a change. ended() when the run went through
// its last step, was cancelled or failed: its record goes, and the steps it went through count
// for the runs cut off before (a record none of whose steps is missing any more goes too). A run
// that ends otherwise stays recorded as cut off; its lock is let go of.
class TakeoverRunMark {
public:
    TakeoverRunMark(db::Database& database, const QList<int>& steps, const QString& user);
    ~TakeoverRunMark();
    TakeoverRunMark(const TakeoverRunMark&) = delete;
    TakeoverRunMark& operator=(const TakeoverRunMark&) = delete;

    void stepDone(db::Transaction& transaction, int step);
    void stepPassed(int step);
    void ended();
    qint64 id() const { return m_id; }

private:
    db::Database& m_database;
    QList<int> m_steps;
    QList<int> m_done;
    qint64 m_id = 0;
    std::unique_ptr<HeldRunLock> m_lock; // holds the lock row while the run goes on
};

} // namespace qel::exchange
