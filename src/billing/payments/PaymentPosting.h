#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/payments/PaymentPlan.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }
struct BookingEnvironment;
struct FibuSettings;
class WaitingPaymentVouchers;

// A payment is written to the main database first and booked into the client's bookkeeping
// second. The journal row (T_VB_ZAHLEING) carries a UUID that the bookkeeping keeps for every
// payment it booked (T_ZE_GEBUCHT): a booking repeated after a failure, or by two seats at once,
// is made once.

// Refuses (throws the German error) what the bookkeeping would refuse: an empty or unknown
// account, an unknown money account, a locked year, a typed voucher number in use already (also
// by a payment waiting for its booking, `waiting`) or too large. A payment kept by hand (no
// money account) is refused in a locked year only. Nothing is written.
void CheckPlanBookable(db::Database& books, const PaymentPlan& plan, const WaitingPaymentVouchers& waiting,
                       const FibuSettings& settings);

// With automatic numbers (AUTOBNR) and no typed one: refuses a payment whose number the circle
// could only draw past the largest counter. One look at the circle (another seat may draw
// meanwhile: the booking then refuses the number); for a single payment, not for each of a
// batch, whose groups leave such a payment's invoice unchanged themselves.
void CheckVoucherDrawable(db::Database& books, const PaymentPlan& plan, const FibuSettings& settings);

// One main-database transaction: the journal row ("O", "H" without money account) with its
// bookings, every invoice change, and the invoice's totals. Refused when the invoice's open
// amount changed since the plan was made. Returns the journal key.
qint64 RecordPayment(db::Transaction& main, const PaymentPlan& plan);

// Books a recorded payment: one bookkeeping transaction (unless the bookkeeping has it already)
// that draws the voucher number, or takes the typed one (TakeVoucher; another waiting payment's
// number counts as used), writes every booking and marks the UUID; then the journal row becomes
// "G" with the voucher number. Returns the voucher number. A failure is thrown; when the
// bookings failed, the row stays "O" with the reason in FEHLER (a typed number that cannot be
// taken as VoucherRefused). `booked` (when given) receives the voucher number as soon as the
// bookkeeping holds the bookings, so a caller can tell a failure of the last step from a
// failed booking. `voucherInstead` books under another number than the typed one: taken as
// typed, or drawn when empty.
QString BookRecordedPayment(db::Database& main, db::Database& books, qint64 idZe, const BookingEnvironment& environment,
                            const FibuSettings& settings, QString* booked = nullptr,
                            const std::optional<QString>& voucherInstead = std::nullopt);

// At most this many payments share a transaction on each side: a second seat waits for one
// group at most, and the forced writes are paid once per group instead of once per payment.
constexpr int PaymentGroupSize = 50;

// A payment of a group and how it ended.
struct GroupPayment {
    PaymentPlan plan;
    qint64 idZe = 0;      // the journal key once the invoice holds the payment
    bool booked = false;  // the bookkeeping holds its bookings and the journal says so
    QString voucher;      // as soon as the bookkeeping holds its bookings
    QString failure;      // why it was not recorded or not booked (German)
    // The circle had no voucher number left for it: the payment was taken back (no journal
    // row, its invoice as before; idZe 0) and `failure` says why.
    bool noVoucherLeft = false;
};

// The points a group passes, in this order; a caller may watch them.
enum class GroupStage { Recorded, BookingsWritten, Booked, Confirmed };

// Records and books a group of payments (at most PaymentGroupSize) in three transactions: one in
// the main database records every payment with its journal row ("O"); one in the bookkeeping
// database writes every payment's bookings with its mark (T_ZE_GEBUCHT); one in the main database
// turns the journal rows "G". Each payment has a savepoint of its own in each, so a refused one
// leaves no rows there and the others go on. A payment kept by hand is only recorded. A payment
// recorded but not booked stays "O" with the reason in FEHLER for the catch-up, which books it
// once; but one whose voucher number the circle could no longer draw (past the largest counter)
// is taken back in the last transaction: its journal row goes and its invoice is as it was
// (noVoucherLeft). `stage` is called after each step (BookingsWritten before the bookkeeping's
// commit).
void PostPaymentGroup(db::Database& main, db::Database& books, QList<GroupPayment>& group,
                      const BookingEnvironment& environment, const FibuSettings& settings,
                      const std::function<void(GroupStage)>& stage = {});

// The journal rows of the client still waiting for their booking, oldest first.
QList<qint64> PendingPayments(db::Database& main, int client);

// The voucher number a journal row carries (typed, or the one it was booked under).
QString PaymentVoucher(db::Database& main, qint64 idZe);

// The invoice number a journal row belongs to.
QString PaymentInvoiceNumber(db::Database& main, qint64 idZe);

// The refusal of the account check of an invoice (empty: it may be booked): positions with an
// amount but no account, or an account the chart of `year` lacks.
QString CheckInvoiceAccounts(db::Database& main, db::Database& books, InvoiceLevel level, qint64 idRe, int year);
// The first account a position with an amount uses that the chart of `year` lacks; empty when none.
QString MissingChartAccount(db::Database& main, db::Database& books, InvoiceLevel level, qint64 idRe, int year);

} // namespace qel
