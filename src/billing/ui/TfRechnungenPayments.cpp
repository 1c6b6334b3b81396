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
#include "foundation/db/StatementScope.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/dialogs/RunProgress.h"

#include <QHash>

#include <optional>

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

// How the planning of one marked invoice ended.
enum class BatchStep { Planned, Skipped, Stop };

// The marked invoices a command passed over, one line per reason in the order first met:
// "R-5, R-6: nicht gedruckt (kein Druckdatum)".
class PassedOver {
public:
    void add(const QString& renr, const QString& reason)
    {
        if (!m_invoices.contains(reason))
            m_reasons << reason;
        m_invoices[reason] << renr;
    }
    QStringList lines() const
    {
        QStringList lines;
        for (const QString& reason : m_reasons)
            lines << m_invoices.value(reason).join(QStringLiteral(", ")) + QStringLiteral(": ") + reason;
        return lines;
    }

private:
    QStringList m_reasons;
    QHash<QString, QStringList> m_invoices;
};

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
    PassedOver passedOver;
    bool stop = false;
    // Asks whether to stop after a failed invoice; once stopped, nothing more is asked.
    const auto failed = [&](const QString& renr, const QString& reason) {
        notBooked << renr + QStringLiteral(": ") + reason;
        if (!stop)
            stop = prompter.confirm(QStringLiteral("Fehler beim Buchen der Rechnung \n") + renr + QStringLiteral("\nAbbrechen?"));
    };
    // Once the circle has no voucher number left, no later invoice can be booked under a drawn
    // one: they are listed without being recorded, and "Abbrechen?" was asked once.
    QString noVoucherLeft;
    // The planned payments are recorded and booked a group at a time; a group is committed
    // before any question is asked, so no row stays locked while the user reads it.
    QList<GroupPayment> group;
    const auto postGroup = [&]() {
        if (group.isEmpty())
            return;
        PostPaymentGroup(m_context.mainDatabase(), books->FB(), group, books->bookingEnvironment(), books->fibuSettings());
        for (const GroupPayment& p : group) {
            if (p.noVoucherLeft) {
                // Taken back: the invoice is as it was.
                if (noVoucherLeft.isEmpty()) {
                    noVoucherLeft = p.failure;
                    failed(p.plan.renr, p.failure);
                } else {
                    notBooked << p.plan.renr + QStringLiteral(": ") + p.failure;
                }
            } else if (p.idZe == 0) {
                failed(p.plan.renr, p.failure);
            } else if (!p.booked) {
                PaymentPosted posted;
                posted.voucher = p.voucher;
                posted.failure = p.failure;
                failed(p.plan.renr, BookingFailedMessage(p.plan.renr, posted));
            }
        }
        group.clear();
    };
    const auto planOne = [&](qint64 id) -> BatchStep {
        PaymentInvoice invoice;
        try {
            invoice = UnitOfWork::read(m_context.mainDatabase(),
                                       [&](db::Transaction& t) { return ReadPaymentInvoice(t, m_level, id); });
        } catch (const std::exception& e) {
            notBooked << QStringLiteral("ID %1: %2").arg(id).arg(userMessage(e));
            return BatchStep::Skipped;
        }
        // Passing over is the command's rule; the closing list says which and why.
        if (const QString reason = lsMode ? DirectDebitPassOver(invoice, today) : FullAmountPassOver(invoice);
            !reason.isEmpty()) {
            passedOver.add(invoice.renr, reason);
            return BatchStep::Skipped;
        }
        const auto refuse = [&](const QString& reason) {
            postGroup();
            prompter.error(reason);
            notBooked << invoice.renr + QStringLiteral(": ") + reason;
        };
        try {
            const QString accounts = CheckInvoiceAccounts(m_context.mainDatabase(), books->FB(), m_level, id, year);
            if (!accounts.isEmpty()) {
                refuse(accounts);
                // The full-amount command stops at an invoice it cannot book.
                return lsMode ? BatchStep::Skipped : BatchStep::Stop;
            }
            entry.zm = lsMode ? invoice.zm : QStringLiteral("J");
            entry.date = lsMode ? invoice.lsDatum : dialog.buchungsdatum();
            const BatchOutcome outcome = PlanBatchPayment(invoice, entry);
            if (outcome.kind == BatchOutcome::Kind::Nothing) {
                passedOver.add(invoice.renr, outcome.message);
                return BatchStep::Skipped;
            }
            if (outcome.kind == BatchOutcome::Kind::Refused) {
                postGroup();
                prompter.error(outcome.message);
                failed(invoice.renr, outcome.message);
                return BatchStep::Skipped;
            }
            if (entry.date.year() != year) {
                refuse(QStringLiteral("Buchungsdatum nicht im aktuellen Geschäftsjahr\nBuchung nicht möglich!"));
                return BatchStep::Skipped;
            }
            PaymentPlan plan = outcome.plan;
            // A typed voucher number is a question: the group before it is committed first.
            if (!books->fibuSettings().autoBnr) {
                postGroup();
                // "Abbrechen?" answered while that group was booked: nothing more is asked.
                if (stop)
                    return BatchStep::Stop;
            }
            const std::optional<QString> voucher = TypedVoucherIfNeeded(m_context);
            if (!voucher) {
                refuse(QStringLiteral("Keine Belegnr.! Buchung nicht möglich!"));
                return BatchStep::Skipped;
            }
            plan.beleg = *voucher;
            if (!noVoucherLeft.isEmpty() && plan.beleg.isEmpty()) {
                notBooked << invoice.renr + QStringLiteral(": ") + noVoucherLeft;
                return BatchStep::Skipped;
            }
            CheckPlanBookable(books->FB(), plan, books->waitingPayments(), books->fibuSettings());
            group << GroupPayment{plan};
            return BatchStep::Planned;
        } catch (const std::exception& e) {
            postGroup();
            failed(invoice.renr, userMessage(e));
            return BatchStep::Skipped;
        }
    };

    const qint64 current = currentId();
    int done = 0;
    // Every invoice is read, checked and booked by the same statements: each is prepared once.
    std::optional<db::StatementScope> mainStatements(std::in_place, m_context.mainDatabase());
    std::optional<db::StatementScope> bookStatements(std::in_place, books->FB());
    {
        RunProgress progress(this, lsMode ? QStringLiteral("Lastschriften werden verbucht ...")
                                          : QStringLiteral("Zahlungseingänge werden verbucht ..."),
                             int(ids.size()));
        for (qint64 id : ids) {
            // "Abbrechen" ends the run with the group under way booked: nothing after it is read.
            if (stop || !progress.step(done))
                break;
            m_context.setPercent(++done, ids.size());
            if (planOne(id) == BatchStep::Stop)
                break;
            if (group.size() >= PaymentGroupSize)
                postGroup();
        }
        progress.step(done);
        postGroup();
    }
    bookStatements.reset();
    mainStatements.reset();
    m_context.setPercent(0, 0);
    notBooked << passedOver.lines();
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
