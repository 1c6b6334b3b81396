// Garden-house insurance of the plots headless: the insurance dialog's premium in the detailed
// mode (half-year rule, steps, flat glass), its simple mode, the plot form's insurance page with
// new rows and the copy into another year, and the club form's list of the year's rows.

#include "TestAppContext.h"
#include "TestDatabase.h"

#include "members_plots/ui/PlotInsurancePage.h"
#include "members_plots/ui/TfLVMaske.h"

#include "foundation/FormTestSupport.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace qel {
namespace {

// Fixture on the test database. It sets the business year to 2024, makes two clubs with one plot
// each, and gives club 7 a single insurance (number 1). Its 2024 premium row has base 13.25, step
// value 1000, step premium 3 and glass premium 4; every premium expected below is worked out from
// these figures.
class PlotInsuranceTest : public test::DatabaseTest {
protected:
    PlotInsuranceTest()
    {
        context.state().gjahr = 2024;
        exec("insert into T_VEREINE (ID_VE, VEREIN) values (7, 'KGV Sonnenschein')");
        exec("insert into T_VEREINE (ID_VE, VEREIN) values (8, 'KGV Abendrot')");
        exec("insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (701, 7, '12')");
        exec("insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (801, 8, '3')");
        exec("insert into T_LAUBENVER (ID_VE, ID_VER, VERSICHERUNG) values (7, 1, 'Laubenversicherung')");
        exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV, WERT_HV_GEB_LV, BEITRAG_HV_GEB_LV, "
             "STP_GLAS, BEITRAG_GLAS_LV) values (7, 1, 2024, 13.25, 1000, 3, 'N', 4)");
    }
    // ASSERT_TRUE only leaves this helper, but the failure is recorded with the statement that
    // failed.
    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    // Reads the column aliased V from the first row, so every query passed here names its result
    // "as V".
    Value value(const char* sql) { return GetIBSQLResult(db(), QStringLiteral("V"), QString::fromUtf8(sql)); }
    std::unique_ptr<RecordSet> row(int idLv)
    {
        // One-row data set on a single insurance row, given the table name so that ApplyCDSUpdates
        // can write the dialog's edits back.
        return CreateIBClientDataSet(db(), "select * from T_PARZ_LAUBENVERS where ID_LV = ?", {idLv}, "T_PARZ_LAUBENVERS");
    }

    // Declared before the prompter reference, so the reference binds to an already constructed
    // context; questions the dialogs ask are answered from this prompter's script.
    test::TestAppContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
};

TEST_F(PlotInsuranceTest, TheDialogShowsTheDetailedPremium)
{
    // Half-year premium ('J') and a garden-house value of 2500, the figures behind every expected
    // text below.
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, HJBEITRAG, HVLAUBE) values (1, 701, 2024, 1, 'J', 2500)");
    auto set = row(1);
    TfLVMaske dialog(context, *set, 7, 701, 2024);
    dialog.FormActivate();
    EXPECT_EQ(dialog.LV_Modus(), "D");
    EXPECT_FALSE(dialog.simplePanel()->isVisibleTo(&dialog));
    // Half-year rule: 13.25 / 2 = 6.625, shown with four decimals.
    EXPECT_EQ(dialog.partText(0), "6,625") << "half the base premium, four decimals";
    // 2500 / 1000 = 2.5 steps, counted as 3, so 3 × 3.00 = 9.00.
    EXPECT_EQ(dialog.partText(1), "9,00") << "three steps of 3.00";
    // 6.625 + 9.00 = 15.625, rounded to two decimals for the total.
    EXPECT_EQ(dialog.totalText(), "15,63");

    // Flat glass: a check box instead of a value; ticking it takes the glass insurance.
    EXPECT_TRUE(dialog.glassBox()->isVisibleTo(&dialog));
    dialog.glassBox()->click();
    EXPECT_EQ(set->value(QStringLiteral("GLASBRUCH")).toString(), "J");
    // Ticking glass adds its flat premium of 4: 15.63 + 4 = 19.63.
    EXPECT_EQ(dialog.totalText(), "19,63");

    // 2000.005 / 1000 leaves a remainder of 0.005, which does not start a third step, so only 2 ×
    // 3.00 is charged.
    test::typeText(qobject_cast<MoneyEdit*>(dialog.editorFor(QStringLiteral("HVLAUBE"))), QStringLiteral("2.000,005"));
    EXPECT_EQ(dialog.partText(1), "6,00") << "the remainder is not above 0.01";

    ASSERT_TRUE(dialog.SpeichernClick());
    ASSERT_TRUE(ApplyCDSUpdates(set.get()));
    EXPECT_EQ(value("select GLASBRUCH as V from T_PARZ_LAUBENVERS where ID_LV = 1").toString(), "J");
    // 6.625 + 6.00 + 4 = 16.625, which shows as 16.63, the same sum the charges procedure reports
    // for the row.
    EXPECT_EQ(value("select GESBEITRAG as V from P_GET_TAB_LV_VE(7, 2024) where ID_LV = 1").toMoney(),
              *Money::parse(QStringLiteral("16.63")))
        << "the charges see the premium the dialog showed";
}

TEST_F(PlotInsuranceTest, ARowNotActivatedCostsNothingAndTheSimpleModeShowsTheSum)
{
    // Same value as the detailed test, but AKTIVIERT 'N', so every part is dropped and the total
    // is zero.
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, AKTIVIERT, HVLAUBE) values (1, 701, 2024, 1, 'N', 2500)");
    {
        auto set = row(1);
        TfLVMaske dialog(context, *set, 7, 701, 2024);
        dialog.FormActivate();
        EXPECT_EQ(dialog.totalText(), "0,00");
        // Cancelled and then destroyed with its data set at the end of the block, before the row
        // is opened a second time.
        dialog.AbbrechenClick();
    }
    // Settlement settings for club 7 in 2024 with ABRMODUS_LV 'E'. Without such a row the dialog
    // came up in mode "D", as in the first test.
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV) values (7, 2024, 'E')");
    auto set = row(1);
    TfLVMaske dialog(context, *set, 7, 701, 2024);
    dialog.FormActivate();
    EXPECT_EQ(dialog.LV_Modus(), "E");
    EXPECT_TRUE(dialog.simplePanel()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.detailedPanel()->isVisibleTo(&dialog));
}

TEST_F(PlotInsuranceTest, ThePlotPageAddsRowsAndCopiesThemIntoAnotherYear)
{
    // The page works on plot 701 of club 7; both keys come from callbacks rather than from a form.
    PlotInsurancePage page(PlotInsurancePage::Scope::Plot, context, [] { return qint64(701); }, [] { return 7; });
    // Stands in for the modal run. The insurance dialog saves at once and the year dialog is
    // accepted with the year it offers; any other dialog counts as rejected.
    page.dialogRunner = [](QDialog& dialog) {
        if (auto* lv = qobject_cast<TfLVMaske*>(&dialog))
            return lv->SpeichernClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        if (auto* year = qobject_cast<TfJahrDlg*>(&dialog)) {
            year->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    page.enter();
    EXPECT_EQ(page.yearEdit()->value(), 2024);
    // The new row takes club 7's only insurance and is stored activated and with LV 'J'.
    page.newRow();
    EXPECT_EQ(value("select count(*) as V from T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2024 and ID_VER = 1 "
                    "and AKTIVIERT = 'J' and LV = 'J'")
                  .toInt(),
              1)
        << "the club's only insurance";
    // The second copy into the same year adds nothing, so 2025 ends up with one row.
    page.copyToYear();
    page.copyToYear();
    EXPECT_EQ(value("select count(*) as V from T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2025").toInt(), 1);
    ASSERT_TRUE(page.leave());
}

TEST_F(PlotInsuranceTest, TheClubPageListsTheYearsRowsOfItsPlots)
{
    // Rows 1 and 2 are plot 701 in two years, and row 3 is 2024 but belongs to club 8's plot 801.
    // The club 7 page must therefore show only row 1 for 2024.
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER) values (1, 701, 2024, 1)");
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER) values (2, 701, 2023, 1)");
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER) values (3, 801, 2024, 1)");
    PlotInsurancePage page(PlotInsurancePage::Scope::Club, context, [] { return qint64(7); }, [] { return 7; });
    page.enter();
    ASSERT_EQ(page.grid()->CD().rowCount(), 1);
    EXPECT_EQ(page.grid()->CD().value(QStringLiteral("ID_LV")).toInt(), 1);
    // Setting the year alone reloads the grid, and the 2023 row replaces the 2024 one.
    page.yearEdit()->setValue(2023);
    EXPECT_EQ(page.grid()->CD().value(QStringLiteral("ID_LV")).toInt(), 2);
}

// Escape asks before it drops what was typed, as on the other forms.
TEST_F(PlotInsuranceTest, EscapeAsksBeforeDroppingInput)
{
    exec("insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, HJBEITRAG, HVLAUBE) values (1, 701, 2024, 1, 'J', 2500)");
    auto set = row(1);
    TfLVMaske dialog(context, *set, 7, 701, 2024);
    dialog.FormActivate();
    // The helper returns false when the platform gives no active window; otherwise it presses
    // Escape twice, answering No and then Yes.
    bool keptOpen = false, closed = false;
    if (!test::escapeAsksBeforeDroppingInput(
            dialog, [&](bool yes) { prompter.expectQuestion(yes ? Prompter::Answer::Yes : Prompter::Answer::No); }, keptOpen, closed))
        GTEST_SKIP() << "no active window on this platform";
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closed);
    // The last two questions are the same discard prompt: the No answer kept the dialog open and
    // the Yes answer closed it.
    EXPECT_EQ(prompter.questions().mid(prompter.questions().size() - 2), QStringList(2, QStringLiteral("Änderungen verwerfen?")));
    EXPECT_TRUE(prompter.allAnswersUsed());
}

} // namespace
} // namespace qel
