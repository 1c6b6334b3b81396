// The meter pages as a user reaches them from the menu of the real program: the club form's
// main meters (sub-pages of its billing page) and the plot form's pages "Wasser" and "Elektro"
// open their grids without an error.

#include "ProgramTestSupport.h"

#include "federation_clubs/ui/TfVereinsMask.h"
#include "foundation/app/AppContext.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "members_plots/ui/MeterPage.h"
#include "members_plots/ui/TfParzMask.h"
#include "members_plots/ui/TfParzellen.h"
#include "shell/ui/MainWindow.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::errorsOf;

TEST(MeterWiring, TheMeterPagesOpenFromTheMenu)
{
    test::FreshProgram fresh;
    TfMain& main = fresh.main();
    AppContext& context = fresh.context();
    fresh.start();
    test::ModalCloser closer;
    fresh.chooseClubWithBookkeeping();
    // One plot of the current club, so the plot list has a row with ID 1 to locate and open below.
    ASSERT_TRUE(ExecuteIBSQL(context.mainDatabase(), QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (1, 1, '7')")));

    bool mainMeters = false;
    // The club form opens modally inside runEntry; this callback runs while it is shown, and
    // reject lets runEntry return.
    closer.answer<TfVereinsMask>([&](TfVereinsMask& form) {
        // The main meter pages are sub-pages of the billing page, so that page is made current
        // before either is shown.
        form.PC1()->setCurrentIndex(TfVereinsMask::Abrechnung);
        form.PC_AB()->setCurrentWidget(form.mainWaterPage());
        mainMeters = form.mainWaterPage()->meterGrid()->CD().isOpen();
        form.PC_AB()->setCurrentWidget(form.mainPowerPage());
        // The && keeps a failure from the water page even if the power grid opens.
        mainMeters = mainMeters && form.mainPowerPage()->readingGrid()->CD().isOpen();
        form.reject();
    });
    EXPECT_TRUE(main.runEntry(QStringLiteral("TfVereinsMask")));
    EXPECT_TRUE(mainMeters);

    ASSERT_TRUE(main.runEntry(QStringLiteral("TfParzellen")));
    auto* plots = qobject_cast<TfParzellen*>(main.GetPtrToForm(QStringLiteral("TfParzellen")));
    ASSERT_NE(plots, nullptr);
    bool plotMeters = false;
    // The plot form is run through the list's mask runner, not the modal closer; the callback
    // cancels the form and returns its result as the runner's outcome.
    plots->setMaskRunner([&](TfParzMask& form) {
        form.setActivePage(TfParzMask::Wasser);
        plotMeters = form.waterMeters()->meterGrid()->CD().isOpen();
        form.setActivePage(TfParzMask::Elektro);
        plotMeters = plotMeters && form.powerMeters()->readingGrid()->CD().isOpen();
        form.CancelClick();
        return form.result();
    });
    // Selects the inserted plot, so the double click opens the form for it.
    ASSERT_TRUE(plots->frTab()->CD().locate(QStringLiteral("ID_PZ"), 1));
    plots->frTabGridDblClick();
    EXPECT_TRUE(plotMeters);
    EXPECT_TRUE(errorsOf(fresh.prompter).isEmpty()) << qPrintable(errorsOf(fresh.prompter).join(u'\n'));
}

} // namespace
} // namespace qel
