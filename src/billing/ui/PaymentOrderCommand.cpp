/*
 * Creates transfer-list rows for the marked invoices. It first makes sure SEPA is on, connects the
 * bookkeeping and reads the payee in a read transaction. It then hands the invoices to
 * CreatePaymentOrders with callbacks to the prompter and the progress bar, reloads an open
 * TfUebWList, and shows the summary.
 */
#include "billing/ui/PaymentOrderCommand.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/grid/ui/OpenListReload.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

namespace qel {

int RunPaymentOrders(AppContext& context, InvoiceLevel level, const QList<qint64>& invoices, PaymentOrderMode mode)
{
    Prompter& prompter = context.prompter();
    TStorage& settings = context.settings();
    bool sepaOn = settings.readBool(Settings::SEPAON);
    // Answering No leaves SEPA off for this run. The run and the summary text are both told so.
    if (!sepaOn && prompter.askYesNo(SepaOffQuestion) == Prompter::Answer::Yes) {
        settings.WriteItem(Settings::SEPAON, true);
        sepaOn = true;
    }
    if (!context.connectBookkeeping())
        return 0;
    const PaymentOrderRun run{level, context.state().pID_VE, mode, sepaOn};
    std::optional<DebitPayee> payee;
    // A failed payee read is reported by runGuarded and ends the command with 0 rows.
    if (!runGuarded([&] {
            payee = UnitOfWork::read(context.mainDatabase(),
                                     [&](db::Transaction& t) { return readOrderPayee(t, level, run.idVe); });
        }, prompter))
        return 0;
    PaymentOrderSummary summary;
    // Without a payee the default summary is kept, and its text is still shown after the error.
    if (!payee) {
        prompter.error(PayeeMissing);
    } else {
        const PaymentOrderQuestions questions{
            [&](const QString& question) { return prompter.askYesNo(question) == Prompter::Answer::Yes; },
            [&](const QString& message) { prompter.error(message); },
            [&](int done, int total) { context.setPercent(done, total); }};
        summary = CreatePaymentOrders(context.mainDatabase(), run, *payee, invoices, questions);
    }
    // An open transfer list shows the rows just written.
    if (summary.written > 0)
        ReloadOpenList(context, QStringLiteral("TfUebWList"));
    const QString text = PaymentOrderSummaryText(summary, sepaOn);
    // The summary is shown as an error as soon as it holds any error.
    if (summary.errors.isEmpty())
        prompter.information(text);
    else
        prompter.error(text);
    return summary.written;
}

} // namespace qel
