// The invoice list's booking of payments received: the marked invoices by their direct debit or
// in full, and the bookings still pending.

#include "billing/ui/TfRechnungen.h"

#include "billing/payments/PaymentPosting.h"
#include "billing/ui/PaymentFlow.h"
#include "billing/ui/TfLS_RE_Buchen.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ui/ChartQuestion.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

namespace qel {

namespace {

const QString DirectDebitQuestion = QStringLiteral(
    "Buchungen werden nur f. Rechnungen ausgeführt, bei denen \ndas Lastschriftdatum (LS_DATUM) gesetzt ist und dieses "
    "Datum\nnicht in der Zukunft liegt. \nDer Lastschriftstatus (LS_STATUS) muss L sein.\nVergewissern Sie sich bitte vor "
    "der Verbuchung,\ndass tatsächlich ein Zahlungseingang erfolgt ist!\n\nBuchungen können nicht rückgängig gemacht "
    "werden.\nJetzt buchen?");
const QString FullAmountQuestion = QStringLiteral(
    "Buchungen werden f. alle markierten Rechnungen ausgeführt, bei denen\nein Druckdatum vorhanden ist und der "
    "Status=Offen ist.\nEs wird der volle Rechnungsbetrag verbucht!\nVergewissern Sie sich bitte vor der Verbuchung,\n"
    "dass tatsächlich ein Zahlungseingang erfolgt ist!\n\nBuchungen können nicht rückgängig gemacht werden.\nJetzt buchen?");

// How the booking of one marked invoice ended.
enum class BatchStep { Done, Refused, Failed, Stop };

} // namespace

void TfRechnungen::bookMarkedPayments(bool lsMode)
{
    Prompter& prompter = m_context.prompter();
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        prompter.warning(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    if (!prompter.confirm(lsMode ? DirectDebitQuestion : FullAmountQuestion))
        return;
    TDMBu* books = m_context.bookkeeping();
    if (!books || !m_context.connectBookkeeping() || !m_frame->ApplyPendingUpdates())
        return;
    OfferStandardChart(m_context);
    OfferPendingPaymentBookings(m_context);
    TfLS_RE_Buchen dialog(m_context, lsMode, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int year = m_context.businessYear();
    const QDate today = QDate::currentDate();
    BatchEntry entry;
    entry.year = year;
    entry.moneyAccount = dialog.geldkonto();
    entry.withTax = dialog.mitSteuer();
    entry.netto = !m_context.settings().readBool(Settings::BRUTTOON);
    entry.client = books->aMandant.ID;

    QStringList notBooked;
    const qint64 current = currentId();
    int done = 0;
    startBatch();
    for (qint64 id : ids) {
        m_context.setPercent(++done, ids.size());
        PaymentInvoice invoice;
        try {
            invoice = UnitOfWork::read(m_context.mainDatabase(),
                                       [&](db::Transaction& t) { return ReadPaymentInvoice(t, m_level, id); });
        } catch (const std::exception& e) {
            notBooked << QStringLiteral("ID %1: %2").arg(id).arg(userMessage(e));
            continue;
        }
        if (lsMode ? !DirectDebitBookable(invoice, today) : !FullAmountBookable(invoice))
            continue;
        const auto refuse = [&](const QString& reason) {
            prompter.error(reason);
            notBooked << invoice.renr + QStringLiteral(": ") + reason;
        };
        const auto failed = [&](const QString& reason) {
            notBooked << invoice.renr + QStringLiteral(": ") + reason;
            return prompter.confirm(QStringLiteral("Fehler beim Buchen der Rechnung \n") + invoice.renr
                                    + QStringLiteral("\nAbbrechen?"))
                       ? BatchStep::Stop
                       : BatchStep::Failed;
        };
        const auto bookOne = [&]() -> BatchStep {
            try {
                const QString accounts = CheckInvoiceAccounts(m_context.mainDatabase(), books->FB(), m_level, id, year);
                if (!accounts.isEmpty()) {
                    refuse(accounts);
                    // The full-amount command stops at an invoice it cannot book.
                    return lsMode ? BatchStep::Refused : BatchStep::Stop;
                }
                entry.zm = lsMode ? invoice.zm : QStringLiteral("J");
                entry.date = lsMode ? invoice.lsDatum : dialog.buchungsdatum();
                const BatchOutcome outcome = PlanBatchPayment(invoice, entry);
                if (outcome.kind == BatchOutcome::Kind::Nothing)
                    return BatchStep::Done;
                if (outcome.kind == BatchOutcome::Kind::Refused) {
                    prompter.error(outcome.message);
                    return failed(outcome.message);
                }
                if (entry.date.year() != year) {
                    refuse(QStringLiteral("Buchungsdatum nicht im aktuellen Geschäftsjahr\nBuchung nicht möglich!"));
                    return BatchStep::Refused;
                }
                PaymentPlan plan = outcome.plan;
                const std::optional<QString> voucher = TypedVoucherIfNeeded(m_context);
                if (!voucher) {
                    refuse(QStringLiteral("Keine Belegnr.! Buchung nicht möglich!"));
                    return BatchStep::Refused;
                }
                plan.beleg = *voucher;
                CheckPlanBookable(books->FB(), plan);
                const PaymentPosted posted = RecordAndBookPayment(m_context, plan);
                if (!posted.recorded)
                    return failed(posted.failure);
                if (!posted.booked)
                    return failed(BookingFailedMessage(invoice.renr, posted));
                return BatchStep::Done;
            } catch (const std::exception& e) {
                return failed(userMessage(e));
            }
        };
        if (bookOne() == BatchStep::Stop || m_abort)
            break;
    }
    endBatch();
    if (!notBooked.isEmpty())
        prompter.warning(QStringLiteral("Nicht verbucht:\n") + notBooked.join(u'\n'));
    reloadOn(current);
}

void TfRechnungen::bookPendingPayments()
{
    BookPendingPayments(m_context);
    reloadOn(currentId());
}

} // namespace qel
