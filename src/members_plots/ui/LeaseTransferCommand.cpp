/*
 * Turns a month's due lease payments into credit transfers. It checks the edition and the club,
 * asks for a month, and fills the monthly lease list in TEMP, either by printing it or directly
 * under a wait cursor. It then reads the due rows, confirms with the user and reads the payer.
 * After connecting bookkeeping, it writes all transfers in one UnitOfWork, reloads an open
 * transfer list and reports the outcome.
 */
#include "members_plots/ui/LeaseTransferCommand.h"

#include "members_plots/LeaseLists.h"
#include "members_plots/LeasePrints.h"
#include "reports/TQELR.h"
#include "payments/transfers/LeaseTransfers.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/OpenListReload.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

void RunLeaseTransfers(AppContext& context, bool allLessors, const MonthChooser& chooseMonth)
{
    AppState& state = context.state();
    Prompter& prompter = context.prompter();
    const bool federation = state.vVerband;
    // A club pays its own leases: without a current club there is no payer.
    if (!federation && !context.checkClub())
        return;
    // With no chooser the month is 0, and any value outside 1..12 ends the run before anything is
    // read.
    const int month = chooseMonth ? chooseMonth() : 0;
    if (month < 1 || month > 12)
        return;

    const int club = state.pID_VE;
    // The lessor filter follows the edition. In the club edition with club 5 it is 5. In the
    // federation edition with allLessors it is 0, meaning every lessor. Without allLessors it is
    // the current club, or 0 when no club is set.
    const int lessorsOfClub = (!federation || !allLessors) && club > 0 ? club : 0;
    std::vector<LeaseDue> due;
    try {
        // The month's list is shown first; it leaves the payments in TEMP, which the run reads.
        if (TQELR* reports = context.reports()) {
            // With a report engine the list is printed. Without one the same TEMP rows are filled
            // directly, so ReadDueLeases sees the same data either way.
            Print_Pachtzinsueberweisung_Monat(*reports, lessorsOfClub > 0 ? QStringLiteral("V") : QString(),
                                              QStringLiteral("V"), [month] { return month; });
        } else {
            WaitCursor wait;
            FillMonthlyLeaseList(context.tempTables(), context.mainDatabase(), month, lessorsOfClub, LeaseListOrder::Club);
        }
        due = ReadDueLeases(context.tempTables());
    } catch (const std::exception& e) {
        reportFailure(e, prompter);
        return;
    }
    if (due.empty()) {
        prompter.information(QStringLiteral("Nichts gefunden"));
        return;
    }
    // Anything but Yes stops before the payer is read or bookkeeping is touched.
    if (prompter.askYesNo(LeaseTransferMessages::Create) != Prompter::Answer::Yes)
        return;

    LeaseTransferRun run;
    run.month = month;
    run.level = federation ? TransferLevel::Federation : TransferLevel::Club;
    run.today = QDate::currentDate();
    // In the club edition only the current club's parcels are paid. In the federation edition
    // run.onlyClub keeps its default.
    if (!federation)
        run.onlyClub = club;
    try {
        run.payer = ReadLeasePayer(context.mainDatabase(), federation, club);
    } catch (const std::exception& e) {
        reportFailure(e, prompter);
        return;
    }
    if (!context.connectBookkeeping()) {
        prompter.error(LeaseTransferMessages::NoBookkeeping);
        return;
    }

    LeaseTransferOutcome outcome;
    try {
        // The transfers and their questions to the user share one transaction. A cancel throws
        // Abort, so the transaction is left without its writes and the user is told nothing was
        // written.
        UnitOfWork::run(context.mainDatabase(), [&](db::Transaction& transaction) {
            outcome = CreateLeaseTransfers(transaction, due, run, [&](const QString& message) {
                return prompter.askYesNo(message) == Prompter::Answer::Yes;
            });
            if (outcome.cancelled)
                throw Abort();
        });
    } catch (const Abort&) {
        prompter.information(LeaseTransferMessages::NothingWritten);
        return;
    } catch (const std::exception& e) {
        prompter.error(userMessage(e) + u'\n' + LeaseTransferMessages::NothingWritten);
        return;
    }
    // An open transfer list shows the rows just written.
    ReloadOpenList(context, QStringLiteral("TfUebWList"));
    // The summary is shown as an error when any row failed, even though the other rows were
    // written.
    if (outcome.errors.isEmpty())
        prompter.information(LeaseTransferSummary(outcome));
    else
        prompter.error(LeaseTransferSummary(outcome));
}

} // namespace qel
