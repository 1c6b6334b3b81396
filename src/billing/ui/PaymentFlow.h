#pragma once

#include "billing/payments/PaymentPlan.h"

#include <QString>

#include <optional>

namespace qel {

class AppContext;
class TSQLComboBox;

// How recording and booking a payment ended.
struct PaymentPosted {
    bool recorded = false;   // the invoice holds the payment
    bool booked = false;     // the bookkeeping holds its bookings and the journal says so
    QString voucher;
    QString failure;         // why it was not recorded or not booked (German)
    bool voucherRefused = false; // not booked because its typed voucher number cannot be taken
};

// Records the payment (one main-database transaction) and books it (one bookkeeping
// transaction, then the journal row). Shows nothing.
PaymentPosted RecordAndBookPayment(AppContext& context, const PaymentPlan& plan);

// What the user is told when the payment is in the invoice but its booking failed.
QString BookingFailedMessage(const QString& renr, const PaymentPosted& posted);

// Asks "Es gibt n Zahlungseingänge ohne Buchung. Jetzt nachholen?" when the current client has
// pending payments and books them on Yes. Needs the bookkeeping connected.
void OfferPendingPaymentBookings(AppContext& context);

// Books every pending payment of the current client and says how it went. A payment whose
// typed voucher number another booking took meanwhile is booked under another one (drawn with
// automatic numbering, else asked for), and the message names it.
void BookPendingPayments(AppContext& context);

// With AUTOBNR off the voucher number is typed before anything is written ("Buchungsdialog");
// std::nullopt when cancelled or left empty, asked again while it is longer than a voucher may
// be. With AUTOBNR on, an empty text: drawn when booking.
std::optional<QString> TypedVoucherIfNeeded(AppContext& context);

// "Geldkonto:" entries: the money accounts of the business year.
QString MoneyAccountSql();
// The account of an account box's chosen entry; empty when none is chosen.
QString ChosenAccount(const TSQLComboBox& box);
// Chooses the entry of exactly this account; false when the box has none.
bool SelectAccount(TSQLComboBox& box, const QString& account);

} // namespace qel
