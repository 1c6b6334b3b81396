#include "bookkeeping/BookingWork.h"

#include "bookkeeping/Bookings.h"
#include "foundation/db/Transaction.h"

#include <QRandomGenerator>
#include <QThread>

namespace qel {

namespace {

// A seat that waits for another one's booking tries again this often, pausing a little
// longer each time (the other seat's transaction is short).
constexpr int MaxAttempts = 200;
constexpr unsigned long FirstPauseMs = 2;
constexpr unsigned long LongestPauseMs = 50;

} // namespace

void RunBookingWork(db::Database& database, const std::function<void(db::Transaction&)>& work)
{
    unsigned long pause = FirstPauseMs;
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(database);
            work(transaction);
            transaction.commit();
            return;
        } catch (const std::exception& e) {
            if (!IsBookingConflict(e) || attempt >= MaxAttempts)
                throw;
        }
        // Seats that met each other should not meet again at the same moment.
        QThread::msleep(pause + QRandomGenerator::global()->bounded(quint32(pause) + 1));
        pause = std::min(pause * 2, LongestPauseMs);
    }
}

} // namespace qel
