#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceListQuery.h"
#include "foundation/core/Money.h"
#include "payments/transfers/TransferRows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// The filter buttons of a member's (or a club's) invoice page. "All" shows every invoice; "OP"
// alone decides when it is down; otherwise "DD" and "ZD" each add their year condition.
struct InvoicePageFilter {
    bool all = false;           // "All"
    bool printedInYear = false; // "DD": member page: print date in `year`; club page: invoice date
    bool dueInYear = false;     // "ZD": due date in `year`
    bool openOnly = false;      // "OP": open invoices (never cancelled ones or credits)
    int year = 0;
};

// The invoices of member `idMg` of club `idVe` (club invoices to members).
InvoiceListQuery memberInvoicesQuery(int idVe, qint64 idMg, const InvoicePageFilter& filter);
// The federation's invoices to club `idVe`.
InvoiceListQuery clubInvoicesQuery(int idVe, const InvoicePageFilter& filter);

enum class ReminderStage { First, Second };

// What the reminder selection reads of an invoice.
struct ReminderCandidate {
    QString status;
    QDate dueDate;       // ZAHLZIEL
    QDate firstReminder; // MDAT1; null before the first reminder
    int period1 = 0;     // MAHNFRIST1 of the invoice year's billing settings (days after the due date)
    int period2 = 0;     // MAHNFRIST2
};

// An open invoice is due for its first reminder when MAHNFRIST1 days after the due date have
// passed and no first reminder was written; for the second when MAHNFRIST2 days have passed
// and the first reminder was written.
bool dueForReminder(ReminderStage stage, const ReminderCandidate& invoice, const QDate& today);

// The member's invoices due for the reminder at `today`, each judged with the billing settings
// of its invoice year (the club's; the federation's in the federation edition).
QList<qint64> memberInvoicesDueForReminder(db::Database& database, qint64 idMg, int idVe, bool federation,
                                           ReminderStage stage, const QDate& today);

// The amount a debit row draws: the open amount; a half-yearly debit draws half of the total
// (in whole cents) while nothing of the total is paid (`paidOnTotal` false), afterwards the rest
// that is still open. A reminder fee raises the open amount above the total without anything
// being paid, so "nothing paid" comes from the payments, never from comparing the two.
Money debitAmount(const Money& summe, const Money& osumme, bool halfYearly, bool paidOnTotal);
// Whether a payment is booked on one of the invoice's positions (BEZAHLT), as the booking of a
// half-yearly debit's halves decides it; a paid reminder fee pays nothing of the total.
bool paidOnTotal(db::Transaction& transaction, InvoiceLevel level, qint64 idRe);

// The payee of the debit rows: the club with its account.
struct DebitPayee {
    QString name;
    QString kto, blz, bank, iban, bic;
};

// The club as payee; std::nullopt when there is no such club.
std::optional<DebitPayee> readDebitPayee(db::Transaction& transaction, int idVe);

// The debit row of one invoice to a member, or why there is none.
struct MemberDebit {
    enum class Outcome { Row, NotOpen, NoAccount, NoAmount };
    Outcome outcome = Outcome::Row;
    QString renr;
    SepaTransfer row; // when Row
};

// Builds the debit row of a printed, open invoice: the payer is the invoice's member (ID_MG),
// paying from the IBAN, with the mandate reference (the member number when there is none);
// NoAccount when the member is missing or has no IBAN, NotOpen when the invoice was not printed
// yet or is not open, NoAmount when the amount to draw is not above 0 (an overpaid invoice).
MemberDebit memberDebitRow(db::Transaction& transaction, const DebitPayee& payee, qint64 idRe);

} // namespace qel
