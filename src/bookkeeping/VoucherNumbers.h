#pragma once

#include "bookkeeping/WaitingPaymentVouchers.h"
#include "foundation/core/Error.h"

#include <QDate>
#include <QString>

namespace qel {

namespace db { class Transaction; }
struct FibuSettings;

// Voucher numbers ("Belegnummern"): a prefix of letters and the counter of its circle, one
// circle per prefix and business year in T_BELEGNR. The common circle has the empty prefix.

// The circle a booking being entered draws its number from (batch mask, asset mask).
struct VoucherCircle {
    QString prefix;
    int year = 0;
    bool operator==(const VoucherCircle&) const = default;
};

// The prefix followed by the counter, padded with zeros to `vornull` digits; a longer
// counter is written whole (cutting it would repeat earlier numbers).
QString FormatVoucher(const QString& prefix, qint64 number, int vornull);

// Draws the next number of the circle in the caller's transaction (its row stays locked
// until that transaction ends) and returns the voucher number. A number a booking, a batch
// row or an asset's own voucher of the year carries already is passed over, and so is one a
// payment waiting for its booking carries (`waiting`). A number past MaxVoucherCounter is
// refused as a typed one is (VoucherRefused); the caller's transaction takes the draw back. A
// circle another seat holds at this moment is VoucherCircleBusy.
QString GetNextBelegnr(db::Transaction& transaction, const QString& prefix, int year, int vornull,
                       const WaitingPaymentVouchers& waiting = {});

// The number the next draw of the circle would give (numbers in use passed over), without
// drawing it (another seat may take it meanwhile; the save then draws the next free one).
qint64 PeekNextBelegnr(db::Transaction& transaction, const VoucherCircle& circle);

// Whose own use of a voucher number does not count when it is taken: the batch row being
// saved (its ID_STAPEL), the asset whose voucher it is (its ANLNR, with the asset's bookings),
// the waiting payment being booked (its journal row ID_ZE).
struct VoucherOwner {
    int batchRow = 0;
    int assetNumber = 0;
    qint64 payment = 0;
};

// The largest counter a voucher may have, typed or drawn: a circle counts in an INTEGER.
inline constexpr qint64 MaxVoucherCounter = 999999999;

// The voucher as the voucher checks compare it: upper case, the counter without leading zeros
// ("k0005" and "K5" give "K5"); a rest that is no number is kept whole. Empty for an empty one.
QString VoucherKey(const QString& voucher);

// A voucher that cannot be taken (in use, or its counter too large); the message says why.
class VoucherRefused : public Error {
public:
    using Error::Error;
};

// "Die Belegnummer … ist zu groß …" for a voucher whose counter is beyond MaxVoucherCounter;
// empty otherwise.
QString VoucherTooLargeRefusal(const QString& voucher);

// Another seat holds the circle a number is drawn from or taken in: its transaction draws or
// takes a number of the same circle at this moment. Counts as a booking conflict (the work is
// tried again for a moment); the message asks to save again.
class VoucherCircleBusy : public Error {
public:
    explicit VoucherCircleBusy(int year);
};

// Why a voucher number cannot be taken for a booking of `year`: "Belegnummer 0003 ist in 2026
// bereits vergeben (Buchung vom 02.03.2026)." when a booking, a batch row or an asset's voucher
// of that year carries it (the same counter with or without leading zeros), or a payment
// waiting for its booking (`waiting`); "Die Belegnummer … ist zu groß …" for a counter beyond
// MaxVoucherCounter; empty when it may be taken. Reads only.
QString VoucherRefusal(db::Transaction& transaction, const QString& voucher, int year, const VoucherOwner& owner = {},
                       const WaitingPaymentVouchers& waiting = {});

// Takes a voucher number typed by hand for a booking of `year` in the caller's transaction:
// refused (VoucherRefused with VoucherRefusal's message) when used or too large; otherwise the
// circle of its prefix moves up to its counter, never back. The circle stays locked until the
// transaction ends, so no other seat draws or takes the number meanwhile. The lines of one
// booking are written under the number after it has been taken once.
void TakeVoucher(db::Transaction& transaction, const QString& voucher, int year, const VoucherOwner& owner = {},
                 const WaitingPaymentVouchers& waiting = {});

// Creates the circles of the year that are missing: the common one, then KER, KAR, KGT, BK, KK.
void CheckBelegNrKreise(db::Transaction& transaction, const FibuSettings& settings, int year);

// Gives a voucher number back when it is the last one drawn in its circle: the circle's
// counter goes down by one. False when nothing changed (another number is last, the rest is
// no number, no such circle, the number is still used, the year is closed).
bool ResetBelegnrIfLast(db::Transaction& transaction, const QString& voucher, int year);

// With AUTOBNR on: with BELKONTO the kind of the booked account decides (income KAR, expense
// KER, money KGT, asset the common circle); else with GELDKO the money account (the cash
// account KK, any other BK); else the common circle. The year is the booking date's, the
// business year when no date is set.
VoucherCircle CircleForBooking(const FibuSettings& settings, const QString& accountKind, const QString& moneyAccount,
                               const QDate& bookingDate, int businessYear);

// The prefix `BestimmeBelegnummer` draws from with AUTOBNR on: "AR" with BELKONTO on
// (whatever KAR holds), else the common circle.
QString AutomaticVoucherPrefix(const FibuSettings& settings);

// A voucher typed by hand is at most this long (the width of the booking's voucher column).
inline constexpr int MaxVoucherLength = 20;
// "Die Belegnummer <voucher> ist länger als 20 Zeichen.": a longer one is refused, never cut.
inline QString TooLongVoucherMessage(const QString& voucher)
{
    return QStringLiteral("Die Belegnummer %1 ist länger als %2 Zeichen.").arg(voucher).arg(MaxVoucherLength);
}

} // namespace qel
