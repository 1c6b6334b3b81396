#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/MemberInvoices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// Payment orders from invoices: one row of the transfer list per marked invoice, a direct
// debit for invoices paid by debit ("L"), a transfer order for those paid by transfer ("Ü").
enum class PaymentOrderMode { Debit, Transfer };

struct PaymentOrderRun {
    InvoiceLevel level = InvoiceLevel::Member; // Member: the club's invoices; Club: the federation's
    int idVe = 0;                              // the club that sends (level Member)
    PaymentOrderMode mode = PaymentOrderMode::Debit;
    bool sepaOn = true;                        // which checks of the payer's bank data apply
};

// The mandate reference a debit of a payer carries, and so the one its invoice announces: the
// payer's own (MANDATS_REF), else its member number (MNR) or, for a club, its club number (VNR).
QString DebitMandateReference(const QString& storedReference, const QString& payerNumber);

// The sender of the invoices, who receives the money: the federation's first account (level
// Club) or the current club's. std::nullopt when its row is missing.
std::optional<DebitPayee> readOrderPayee(db::Transaction& transaction, InvoiceLevel level, int idVe);
inline const QString PayeeMissing = QStringLiteral("Daten Zahlungsempfänger fehlen");

// Locks the invoice's header for the caller's transaction, so that a second seat cannot make a
// payment order of the same invoice at the same moment (it gets a lock conflict instead).
void lockInvoiceForOrder(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// Whether the invoice still has a payment order to be collected: a row of the transfer list of
// the same invoice and level that is open, or that was sent while the invoice is unpaid (a
// debit: the invoice's debit state is still "L"; a transfer: the invoice is still open).
bool paymentOrderPending(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);
inline const QString OrderPending = QStringLiteral("Zahlungsanweisung bereits vorhanden");

// What became of one invoice.
struct PaymentOrderResult {
    enum class Outcome {
        Written,      // the row is in the transfer list
        NotQualified, // `reasons` say why (not printed, not open, other payment kind, ...)
        Faulty,       // the payer's bank data do not do: `message` is the error line
        Refused,      // the transfer list refused the row: `message` says what is missing
    };
    Outcome outcome = Outcome::Written;
    QString renr;
    QStringList reasons;
    QString message;
};

// Checks the invoice and writes its payment order in the caller's transaction (locking the
// invoice first). An invoice qualifies when printed, open ("O"), of the run's payment kind,
// with a total above 0, without reminder fees and without a pending order. The payer is the
// invoice's member (for a debit the account holder when one is set) or, at level Club,
// "QEL <club>, <VNR>"; the amount the open amount, half the total of a half-yearly invoice
// while nothing is paid. An empty BIC of a German IBAN is looked up by the IBAN's bank code.
PaymentOrderResult createPaymentOrder(db::Transaction& transaction, const PaymentOrderRun& run, const DebitPayee& payee,
                                      qint64 idRe);

// The questions of a run; the runner holds no transaction while they are asked.
struct PaymentOrderQuestions {
    // A question with Yes/No; true (Yes) stops the run.
    std::function<bool(const QString& question)> askAbort;
    // The refusal of the last marked invoice, shown with OK.
    std::function<void(const QString& message)> showError;
    std::function<void(int done, int total)> progress;
};

struct PaymentOrderSummary {
    int written = 0;
    QStringList errors; // one line per invoice with faulty data or a database failure
    bool stopped = false;
};

// The whole run over the marked invoices, in marking order: each invoice is one unit of work,
// so rows already written stay when the user stops.
PaymentOrderSummary CreatePaymentOrders(db::Database& database, const PaymentOrderRun& run, const DebitPayee& payee,
                                        const QList<qint64>& invoices, const PaymentOrderQuestions& questions);

// "<n> Zahlungsanweisungen für SEPA wurden erzeugt" ("DTAUS" with SEPA off), or "Fehler
// aufgetreten:" with the error lines and the count written.
QString PaymentOrderSummaryText(const PaymentOrderSummary& summary, bool sepaOn);

// The question asked when SEPA is off.
inline const QString SepaOffQuestion =
    QStringLiteral("In Ihren Programmeinstellungen ist  SEPA deaktiviert\nSoll SEPA jetzt aktiviert werden?");

} // namespace qel
