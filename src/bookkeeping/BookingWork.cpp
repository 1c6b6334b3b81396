#include "bookkeeping/BookingWork.h"

#include "bookkeeping/Bookings.h"
#include "foundation/db/ServerCallNotice.h"
#include "foundation/db/Transaction.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

namespace qel {

namespace {

// A seat that waits for another one's booking tries again, pausing a little longer each time
// (the other seat's transaction is short). One that holds the rows longer (a transaction left
// open, a long run) is not waited for beyond a few seconds: the user is told and saves again.
constexpr qint64 LongestWaitMs = 3000;
constexpr unsigned long FirstPauseMs = 2;
constexpr unsigned long LongestPauseMs = 50;

} // namespace

void RunBookingWork(db::Database& database, const std::function<void(db::Transaction&)>& work)
{
    unsigned long pause = FirstPauseMs;
    QElapsedTimer waiting;
    for (;;) {
        try {
            db::Transaction transaction(database);
            work(transaction);
            transaction.commit();
            return;
        } catch (const std::exception& e) {
            if (!IsBookingConflict(e) || (waiting.isValid() && waiting.elapsed() >= LongestWaitMs))
                throw;
        }
        if (!waiting.isValid())
            waiting.start();
        db::noticeSeatWait(database, QStringLiteral("Warte auf einen anderen Arbeitsplatz …"));
        // Seats that met each other should not meet again at the same moment.
        QThread::msleep(pause + QRandomGenerator::global()->bounded(quint32(pause) + 1));
        pause = std::min(pause * 2, LongestPauseMs);
    }
}

} // namespace qel
