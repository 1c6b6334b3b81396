#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/payments/PaymentClassification.h"
#include "billing/payments/SplitShares.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qel {

namespace db { class Transaction; }

// One position of an invoice as a payment sees it.
struct PaymentPosition {
    int pos = 0;
    QString text;
    QString konto;
    Money gbetrag;
    Money bezahlt;
};

// An invoice as a payment sees it, read in one go.
struct PaymentInvoice {
    InvoiceLevel level = InvoiceLevel::Member;
    qint64 idRe = 0;
    QString renr;
    QString status;
    Money summe, osumme;
    Money fee1, fee2, fee1Paid, fee2Paid;
    QString feeAccount1, feeAccount2; // KONTO_M1, KONTO_M2
    QString recipientNumber;          // the member's MNR or the club's VNR
    QString name, vorname;
    QString za, zm, lsStatus;
    QDate druckdatum, lsDatum, zahltag;
    QList<PaymentPosition> positions; // in position order

    Money openFee1() const;           // in cents, never below 0
    Money openFee2() const;
};

// Reads the invoice with its positions; throws the German error when there is none.
PaymentInvoice ReadPaymentInvoice(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// A booking a payment makes: on `konto` against the payment's money account.
struct PlannedBooking {
    QString konto;
    QString text;
    QString steuercode;
    Money betrag;
    bool operator==(const PlannedBooking&) const = default;
};

// Everything a payment changes, settled before anything is written: the invoice changes in the
// main database and the bookings for the client's bookkeeping.
struct PaymentPlan {
    InvoiceLevel level = InvoiceLevel::Member;
    qint64 idRe = 0;
    QString renr;
    Money expectedOpen;      // OSUMME the plan was made on (refused when it changed meanwhile)
    QDate datum;
    int jahr = 0;
    Money betrag;            // the payment
    QString geldkonto;
    QString beleg;           // typed voucher number; empty: drawn when booking
    QString modus;
    QString bem;
    bool netto = false;
    int client = -1;         // the bookkeeping client
    bool byHand = false;     // no money account: recorded, the books are kept by hand
    QList<PlannedBooking> bookings;
    QList<QPair<int, Money>> paidOnPositions; // POS and what is added to its BEZAHLT
    bool fee1Paid = false, fee2Paid = false;
    Money fee1Returned, fee2Returned;         // fees paid back: taken off MAHN1BEZ, MAHN2BEZ
    std::optional<QString> lsStatus;

    Money bookedTotal() const;
};

// What the payment dialog settles before the user is asked anything further.
struct PaymentSettlement {
    PaymentClass payment;
    Money remaining;            // the payment without the fees taken out of it
    Money fee1, fee2;           // fees booked with this payment (negative: paid back)
    bool overpaidWithoutFees = false; // "Ohne Buchung von Mahngeb. ist die Rechnung überzahlt."
    QString refusal;            // nothing may be booked
};

// "Ein Zahlungseingang von 0,00 wird nicht gebucht." for a payment of nothing (in cents); empty
// otherwise. Such a payment is refused before anything is shown, drawn or written.
QString ZeroPaymentRefusal(Money payment);

// The fees are taken out of the payment first ("Mahngebühr buchen": the payment must cover both
// open fees), then the rest is classified against the open amount without them. Money paid back
// is classified against what was paid on the positions (open fees left out); "Mahngebühr buchen"
// then gives the fees paid back first, and the amount must cover them. In cents. A payment of
// 0,00 is refused (ZeroPaymentRefusal); one that only covers the open fees books the fees.
PaymentSettlement SettlePayment(const PaymentInvoice& invoice, Money payment, bool bookFees);

// The dialog's choices for the plan.
struct PaymentEntry {
    Money payment;
    QDate date;
    int year = 0;
    QString moneyAccount;
    bool withTax = false;      // "Steuer buchen": positions of an exact payment with tax code X
    bool vatLiable = false;    // the split books its shares with tax code X
    bool netto = false;
    QString bem;
    QString beleg;
    int client = -1;
    QString overAccount;       // the account an overpayment goes to
    QList<SplitRow> shares;    // the split of a partial payment
};

// The invoice name the payment dialog shows: NAME + ",  " + VORNAME.
QString PaymentPayerName(const PaymentInvoice& invoice);

// The plan of one payment from the dialog. Throws the German error when the bookings would not
// add up to the payment (the invoice's totals are out of date).
PaymentPlan PlanPayment(const PaymentInvoice& invoice, const PaymentSettlement& settlement, const PaymentEntry& entry);

// The batch booking of one invoice by its payment mode.
struct BatchEntry {
    QString zm;               // "J" the open amount, "H" half of it, anything else books nothing
    QDate date;
    int year = 0;             // the business year
    QString moneyAccount;
    bool withTax = false;
    bool netto = false;
    int client = -1;
};

struct BatchOutcome {
    enum class Kind { Book, Nothing, Refused };
    Kind kind = Kind::Nothing;
    PaymentPlan plan;
    QString message;          // the refusal, or why nothing is booked
};

BatchOutcome PlanBatchPayment(const PaymentInvoice& invoice, const BatchEntry& entry);

// Why a batch command passes over a marked row, empty for a row it takes: the direct-debit
// command takes a printed open invoice with a debit date not after `today`, debit state "L",
// payment kind "L" and a payment mode; the full-amount command a printed open invoice. The
// first reason that holds, in this order.
QString DirectDebitPassOver(const PaymentInvoice& invoice, const QDate& today);
QString FullAmountPassOver(const PaymentInvoice& invoice);

} // namespace qel
