/*
 * Records incoming payments on invoices, books them into the bookkeeping, and catches up on
 * payments that were recorded but never booked. RecordAndBookPayment writes the payment in one
 * main-database transaction and then calls bookRecorded. bookRecorded turns the outcome of
 * BookRecordedPayment, or its exception, into a PaymentPosted. BookPendingPayments runs the same
 * booking for each pending payment of the current client; when a typed voucher number is refused,
 * it retries through bookUnderAnotherVoucher and askVoucher. The remaining functions serve the
 * money-account combo box: its query, reading the chosen KONTO and selecting one.
 */
#include "billing/ui/PaymentFlow.h"

#include "billing/payments/PaymentPosting.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

namespace qel {

namespace {

// Appended to every booking failure message. It names the functions entry for catching up pending
// payment bookings.
const QString CatchUpHint = QStringLiteral("Nachholen über Rechnungen – Funktionen – "
                                           "\"Ausstehende Buchungen von Zahlungseingängen nachholen\".");

// Books one recorded payment, under `instead` when given (drawn when empty); fills `posted`.
void bookRecorded(AppContext& context, qint64 idZe, PaymentPosted& posted,
                  const std::optional<QString>& instead = std::nullopt)
{
    // Precondition: the bookkeeping is open. Every caller in this file checks
    // context.bookkeeping() before reaching this point.
    TDMBu& books = *context.bookkeeping();
    QString inBooks;
    // The flag is reset on each try, so the retry loop in bookUnderAnotherVoucher ends once a try
    // succeeds or fails for another reason.
    posted.voucherRefused = false;
    try {
        // inBooks receives the voucher the bookkeeping used even when a later step throws. On
        // failure it becomes posted.voucher, which lets BookingFailedMessage tell "booked, but the
        // journal note failed" apart from "not booked".
        posted.voucher = BookRecordedPayment(context.mainDatabase(), books.FB(), idZe, books.bookingEnvironment(),
                                             books.fibuSettings(), &inBooks, instead);
        posted.booked = true;
        posted.failure.clear();
    } catch (const VoucherRefused& e) {
        posted.voucher = inBooks;
        posted.failure = e.message();
        posted.voucherRefused = true;
    } catch (const std::exception& e) {
        posted.voucher = inBooks;
        posted.failure = userMessage(e);
    }
}

// A voucher number typed in the "Buchungsdialog", trimmed; std::nullopt when cancelled or left
// empty. One longer than a voucher may be is named and asked for again, never cut.
std::optional<QString> askVoucher(AppContext& context, const QString& prompt)
{
    QString question = prompt;
    // The question is rebuilt from prompt on every round, so repeated too-long entries show a
    // single length message, not a growing list.
    for (;;) {
        const std::optional<QString> typed = context.prompter().askText(question, {}, QStringLiteral("Buchungsdialog"));
        if (!typed || typed->trimmed().isEmpty())
            return std::nullopt;
        const QString voucher = typed->trimmed();
        if (voucher.size() <= MaxVoucherLength)
            return voucher;
        question = TooLongVoucherMessage(voucher) + u'\n' + prompt;
    }
}

// A waiting payment whose typed number another booking took meanwhile (or that is too large)
// goes under another one: drawn with automatic numbering, else asked for until one is free or
// the question is cancelled. Fills `posted`; true when booked.
bool bookUnderAnotherVoucher(AppContext& context, qint64 idZe, const QString& renr, PaymentPosted& posted)
{
    // With automatic numbering there is a single try: an empty instead means the number is drawn.
    if (context.bookkeeping()->fibuSettings().autoBnr) {
        bookRecorded(context, idZe, posted, QString());
        return posted.booked;
    }
    // Each typed number is a new try. The loop ends when the payment is booked, when a try fails
    // for another reason, or when the question is cancelled.
    while (posted.voucherRefused) {
        const std::optional<QString> typed = askVoucher(
            context, posted.failure + QStringLiteral("\nBitte eine andere Belegnummer für den Zahlungseingang zu Rechnung %1 eingeben:")
                                          .arg(renr));
        if (!typed)
            return false;
        bookRecorded(context, idZe, posted, *typed);
    }
    return posted.booked;
}

} // namespace

QString MoneyAccountSql()
{
    // The ? is bound to the business year by the caller. ART 'G' selects the money accounts,
    // ordered by account number.
    return QStringLiteral("select KONTO, TEXT, ART from T_KONTEN where ART = 'G' and JAHR = ? order by KONTO");
}

QString ChosenAccount(const TSQLComboBox& box)
{
    const int index = box.currentIndex();
    const RecordSet& rows = box.rows();
    // An index of -1, or any other out-of-range index, gives an empty account.
    if (index < 0 || index >= rows.rowCount())
        return {};
    return rows.value(index, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed();
}

bool SelectAccount(TSQLComboBox& box, const QString& account)
{
    const RecordSet& rows = box.rows();
    const int field = rows.fieldIndex(QStringLiteral("KONTO"));
    // Without a KONTO column the loop never runs and the result is false. Both sides are trimmed,
    // so the stored "1200 " matches "1200".
    for (int row = 0; field >= 0 && row < rows.rowCount(); ++row) {
        if (rows.value(row, field).toString().trimmed() == account.trimmed()) {
            box.setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

PaymentPosted RecordAndBookPayment(AppContext& context, const PaymentPlan& plan)
{
    PaymentPosted posted;
    qint64 idZe = 0;
    try {
        WaitCursor wait;
        // A failure rolls the payment back and returns with recorded false and nothing booked.
        idZe = UnitOfWork::run(context.mainDatabase(), [&](db::Transaction& t) { return RecordPayment(t, plan); });
    } catch (const std::exception& e) {
        posted.failure = userMessage(e);
        return posted;
    }
    posted.recorded = true;
    // A payment marked byHand is only recorded: booked stays false and failure stays empty.
    if (plan.byHand)
        return posted;
    // The payment is recorded, but the failure text lets the caller show BookingFailedMessage.
    if (!context.bookkeeping()) {
        posted.failure = QStringLiteral("Die Buchhaltung ist nicht geöffnet.");
        return posted;
    }
    WaitCursor wait;
    bookRecorded(context, idZe, posted);
    return posted;
}

QString BookingFailedMessage(const QString& renr, const PaymentPosted& posted)
{
    // A voucher without booked means the bookings exist and only the journal note failed.
    if (!posted.voucher.isEmpty())
        return QStringLiteral("Die Zahlung ist in Rechnung %1 eingetragen und in der Buchhaltung unter Belegnr: %2 gebucht, "
                              "der Vermerk im Zahlungsjournal ist fehlgeschlagen:\n%3\n%4")
            .arg(renr, posted.voucher, posted.failure, CatchUpHint);
    return QStringLiteral("Die Zahlung ist in Rechnung %1 eingetragen, die Buchung in der Buchhaltung ist fehlgeschlagen:\n%2\n%3")
        .arg(renr, posted.failure, CatchUpHint);
}

void OfferPendingPaymentBookings(AppContext& context)
{
    TDMBu* books = context.bookkeeping();
    if (!books)
        return;
    QList<qint64> pending;
    try {
        // Only payments of the current client (aMandant.ID) are counted.
        pending = PendingPayments(context.mainDatabase(), books->aMandant.ID);
    } catch (const std::exception& e) {
        reportFailure(e, context.prompter());
        return;
    }
    if (pending.isEmpty())
        return;
    if (context.prompter().confirm(QStringLiteral("Es gibt ") + QString::number(pending.size())
                                   + QStringLiteral(" Zahlungseingänge ohne Buchung. Jetzt nachholen?")))
        BookPendingPayments(context);
}

void BookPendingPayments(AppContext& context)
{
    TDMBu* books = context.bookkeeping();
    // Nothing is asked or booked unless the bookkeeping can be connected.
    if (!books || !context.connectBookkeeping())
        return;
    QList<qint64> pending;
    try {
        pending = PendingPayments(context.mainDatabase(), books->aMandant.ID);
    } catch (const std::exception& e) {
        reportFailure(e, context.prompter());
        return;
    }
    if (pending.isEmpty()) {
        context.prompter().information(QStringLiteral("Es gibt keine Zahlungseingänge ohne Buchung."));
        return;
    }
    QStringList failed;
    QStringList renumbered;
    int booked = 0;
    int done = 0;
    for (qint64 idZe : pending) {
        context.setPercent(++done, pending.size());
        PaymentPosted posted;
        bookRecorded(context, idZe, posted);
        QString renr;
        // The invoice number is looked up only to name a failure. A failed lookup leaves it empty
        // rather than stopping the run.
        if (!posted.booked) {
            try {
                renr = PaymentInvoiceNumber(context.mainDatabase(), idZe);
            } catch (const std::exception&) {
            }
        }
        if (!posted.booked && posted.voucherRefused) {
            QString typed;
            try {
                typed = PaymentVoucher(context.mainDatabase(), idZe);
            } catch (const std::exception&) {
            }
            // The first failure text is kept because the retry overwrites posted.failure.
            const QString why = posted.failure;
            if (bookUnderAnotherVoucher(context, idZe, renr, posted))
                renumbered << QStringLiteral("Rechnung %1: Belegnr. %2 statt %3 – %4").arg(renr, posted.voucher, typed, why);
        }
        if (posted.booked)
            ++booked;
        else
            failed << QStringLiteral("Rechnung %1: %2").arg(renr, posted.failure);
    }
    context.setPercent(0, 0);
    QString text = QStringLiteral("%1 Zahlungseingänge nachgebucht.").arg(booked);
    if (!renumbered.isEmpty())
        text += QStringLiteral("\n\nUnter einer anderen Belegnummer gebucht:\n") + renumbered.join(u'\n');
    // A single unbooked payment turns the whole summary into a warning.
    if (!failed.isEmpty()) {
        text += QStringLiteral("\n\nNicht verbucht:\n") + failed.join(u'\n');
        context.prompter().warning(text);
    } else {
        context.prompter().information(text);
    }
}

std::optional<QString> TypedVoucherIfNeeded(AppContext& context)
{
    TDMBu* books = context.bookkeeping();
    // An empty string, not nullopt, so the caller goes on. The voucher number is drawn at booking
    // time.
    if (!books || books->fibuSettings().autoBnr)
        return QString();
    return askVoucher(context, QStringLiteral("Bitte Belegnummer eingeben!"));
}

} // namespace qel
