/*
 * Copies the data of a sub-page's year into another year the user chooses. It asks for the target,
 * suspends the host so the page's pending data is part of the copy, asks a question that depends
 * on whether the target is already filled, runs the copy in one transaction and resumes the host.
 */
#include "federation_clubs/ui/PageYearCopy.h"

#include "billing/ui/ChargeGrids.h"
#include "federation_clubs/ui/SubPageHost.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

namespace qel {

void CopyPageYear(QWidget* page, AppContext& context, SubPageHost& host, int from, const ModalRunner& runner,
                  const PageYearCopy& steps)
{
    Prompter& prompter = context.prompter();
    // The proposed target is the next year; a return of 0 means the choice was cancelled, and
    // nothing was suspended yet.
    const int to = AskCopyTargetYear(page, from, from + 1, runner, prompter);
    if (to == 0)
        return;
    // What is on the page now belongs to the copy.
    if (!host.suspend())
        return;
    bool filled = false;
    // If the check fails, filled stays false and the question is asked as for an empty year.
    runGuarded([&] { filled = steps.filled(to); }, prompter);
    const QString question = steps.question(to, filled);
    // An empty question copies without asking.
    if (question.isEmpty() || prompter.confirm(question)) {
        bool copied = false;
        {
            WaitCursor wait;
            copied = UnitOfWork::runReported(context.mainDatabase(), [&](db::Transaction& t) { steps.copy(t, to); },
                                             prompter);
        }
        if (copied)
            prompter.information(steps.done.arg(to));
    }
    // Resumed on every path once suspend succeeded, whether the copy ran, failed or was declined.
    host.resume();
}

} // namespace qel
