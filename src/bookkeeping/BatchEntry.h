#pragma once

#include "bookkeeping/VoucherNumbers.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qel {

struct FibuSettings;

// What the batch mask decides while a row is typed: the circle its voucher comes from (the
// number it proposes is PeekNextBelegnr's), the tax codes it offers. Nothing here draws a
// number; the number is drawn when the row is saved (SaveBatchRow).

// Which rule the mask leaves out when it looks for the circle: "G" (a money account was
// chosen) leaves out the account-kind rule, "K" (an account was chosen) the money-account
// rule, empty uses both.
enum class CircleTrigger { Both, MoneyAccountChosen, AccountChosen };

// The circle of the row's voucher, or nothing with AUTOBNR off (the user types the number).
std::optional<VoucherCircle> NextVoucherCircle(const FibuSettings& settings, CircleTrigger trigger,
                                               const QString& accountKind, const QString& moneyAccount,
                                               const QDate& bookingDate, int businessYear);

// A voucher as the mask shows it: the leading letters are the prefix, the rest without dots
// the counter (0 when it is no number).
struct VoucherParts {
    QString prefix;
    qint64 counter = 0;
};
VoucherParts SplitVoucher(const QString& voucher);

// The net amount the batch keeps for a gross amount typed with a tax rate in percent (the
// same split the booking makes, so that net and tax add up to the gross).
Money NetOfGross(Money gross, Money percent);

// The tax codes a booking on `date` may carry, each with the rate valid on that day (the row
// with the latest BEGINN on or before it), for a select on the main database.
QString TaxCodesValidOnSql();

} // namespace qel
