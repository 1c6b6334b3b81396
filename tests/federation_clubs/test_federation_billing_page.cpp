// The federation form's billing page headless: the settings of the year created, saved and
// handed to every club, the standard prices and their assignment to the clubs, the insurance
// conditions with their dialog, and the year copy.

#include "ClubTestSupport.h"

#include "billing/ui/TfLVBedMask.h"
#include "federation_clubs/ui/BillingSettingsForm.h"
#include "federation_clubs/ui/FederationBillingPage.h"
#include "federation_clubs/ui/TfVerband.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"
#include "ModalDialogs.h"

#include <QSpinBox>
#include <QTabWidget>

namespace qel {
namespace {

using Answer = Prompter::Answer;

// Fixture that opens the federation form with federation 1, clubs 5 and 6 and the business year
// 2024, then takes its billing page for direct calls.
class FederationBillingTest : public test::DatabaseTest {
protected:
    FederationBillingTest()
    {
        context.state().vVerband = true;
        context.state().gjahr = 2024;
        exec("insert into T_VERBAND (ID_VB, NAME) values (1, 'Verband')");
        data.club(5, "Eins");
        data.club(6, "Zwei");
        form = std::make_unique<TfVerband>(context);
        form->FormActivate();
        page = form->billingPage();
        // Dialogs as a user who accepts them as they come (the price dialog is cancelled).
        form->dialogRunner = [](QDialog& dialog) {
            if (auto* year = qobject_cast<TfJahrDlg*>(&dialog)) {
                year->done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }

    // A failing statement stops the test and shows the SQL that failed.
    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    // The query must name its result column V.
    Value value(const char* sql) { return GetIBSQLResult(db(), QStringLiteral("V"), QString::fromUtf8(sql)); }
    QSpinBox* spin(const char* field)
    {
        // The editor is looked up by field name. It is null if the field has none or if the editor
        // is not a spin box.
        return qobject_cast<QSpinBox*>(page->settingsForm()->editorFor(QString::fromLatin1(field)));
    }

    test::ClubData data{db()};
    test::ClubTestContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
    std::unique_ptr<TfVerband> form;
    FederationBillingPage* page = nullptr;
};

TEST_F(FederationBillingTest, TheSettingsOfTheYearAreSavedAndHandedToEveryClub)
{
    // The settings sub-page is chosen before the billing tab is shown, so the settings form is
    // open when the tab activates.
    page->pages()->setCurrentIndex(1);
    form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
    ASSERT_TRUE(page->settingsForm()->isOpen());
    spin("MAHNFRIST1")->setValue(10);
    spin("MAHNFRIST2")->setValue(20);
    prompter.expectQuestion(Answer::Yes);
    // Answering Yes writes the federation's settings for 2024 and one copy of them for each of the
    // two clubs.
    page->assignSettingsToClubs();
    EXPECT_EQ(prompter.questions().last(), "Vorgaben des Jahres allen Vereinen zuordnen?");
    EXPECT_EQ(value("select MAHNFRIST1 as V from T_ABRVORG_VB where ID_VB = 1 and JAHR = 2024").toInt(), 10);
    EXPECT_EQ(value("select count(*) as V from T_ABRVORG_VE where JAHR = 2024 and MAHNFRIST2 = 20").toInt(), 2);

    // Switching to 2025, a year with no settings yet, shows blank values.
    page->yearEdit()->setValue(2025);
    EXPECT_EQ(spin("MAHNFRIST1")->value(), 0);
    // Leaving the billing tab saves the year now shown. Together with 2024 this gives two rows.
    form->PC1()->setCurrentIndex(0);
    EXPECT_EQ(value("select count(*) as V from T_ABRVORG_VB").toInt(), 2) << "each year's row saved when left";
}

TEST_F(FederationBillingTest, StandardPricesAreAssignedToTheClubs)
{
    int dialogs = 0;
    // Counts every dialog so the test can check that empty years open none.
    form->dialogRunner = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
    // A year without prices shows its empty grid and opens no price dialog on its own.
    EXPECT_EQ(page->priceGrid()->CD().rowCount(), 0);
    EXPECT_EQ(dialogs, 0);
    page->yearEdit()->setValue(2025);
    EXPECT_EQ(dialogs, 0) << "nor when another empty year is shown";
    page->yearEdit()->setValue(2024);
    prompter.expectQuestion(Answer::Yes);
    // Answering Yes fills 2024's price list from the standard prices. The grid then shows one row
    // per stored T_KA_VB row.
    page->takeStandardPrices();
    const int prices = page->priceGrid()->CD().rowCount();
    ASSERT_GT(prices, 0);
    EXPECT_EQ(value("select count(*) as V from T_KA_VB where JAHR = 2024").toInt(), prices);
    // With no row marked, only a message is shown.
    page->assignMarkedToClubs();
    EXPECT_EQ(prompter.lastMessage().text, "Nichts ausgewählt!");
    page->priceGrid()->toggleMark(0);
    // The marked price is written once for each club, with BEZUG 'V'.
    page->assignMarkedToClubs();
    EXPECT_EQ(value("select count(*) as V from T_VE_SOLL where JAHR = 2024 and BEZUG = 'V'").toInt(), 2)
        << "one row per club";
}

TEST_F(FederationBillingTest, ConditionsNeedAnInsuranceAndTheYearCopyTakesThem)
{
    page->pages()->setCurrentIndex(2);
    form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
    // New conditions are refused until an insurance exists as header data.
    page->newConditions();
    EXPECT_EQ(prompter.lastMessage().text, "Bitte geben Sie erst oben die Kopfdaten ein");
    page->newInsurance();
    ASSERT_EQ(page->insurances()->CD().rowCount(), 1);
    // Gives the one insurance a condition row for 2024, next to a price row, so the year copy has
    // something in both tables.
    exec("insert into T_LAUBENVER_POS_VB (ID_VER, ID_VB, JAHR, BEITRAG_GRUND_LV) "
         "select ID_VER, 1, 2024, 12 from T_LAUBENVER_VB");
    exec("insert into T_KA_VB (ID_VB, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG) values (1, 2024, 1000, 1, 3, 3)");
    // The year dialog is accepted as shown and the copy lands in 2025, one row per table.
    page->copyYear();
    EXPECT_EQ(value("select count(*) as V from T_LAUBENVER_POS_VB where JAHR = 2025").toInt(), 1);
    EXPECT_EQ(value("select count(*) as V from T_KA_VB where JAHR = 2025").toInt(), 1);
    // The second copy finds 2025 filled, so the user is asked first. Answering No leaves 2025 as
    // it is.
    prompter.expectQuestion(Answer::No);
    page->copyYear();
    EXPECT_TRUE(prompter.questions().last().contains("bereits")) << "the filled year is named before it is replaced";
}

TEST_F(FederationBillingTest, NewConditionsNameTheAdditionalInsurancesWhenTheDialogOpens)
{
    page->pages()->setCurrentIndex(2);
    form->PC1()->setCurrentWidget(form->page(TfVerband::VereinsAbrechnung));
    page->newInsurance();
    ASSERT_EQ(page->insurances()->CD().rowCount(), 1);
    QString shown;
    // Reads the name of the first additional insurance as the dialog shows it, then confirms with
    // OK.
    form->dialogRunner = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfLVBedMask&>(d);
        shown = dialog.binding().value("NAME_ZV1").toString();
        dialog.OKClick();
        return dialog.result();
    };
    page->newConditions();
    EXPECT_EQ(shown, QStringLiteral("Zusatzversicherung 1"));
    // After OK, all four default names are stored in the 2024 condition row.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(GetIBSQLResult(db(), QStringLiteral("N"),
                                 QStringLiteral("select NAME_ZV%1 as N from T_LAUBENVER_POS_VB where JAHR = 2024").arg(i))
                      .toString(),
                  QStringLiteral("Zusatzversicherung %1").arg(i));
}

// A copy into the year shown would copy nothing: the user is told so instead of silence.
TEST_F(FederationBillingTest, TheShownYearAsTargetOfTheYearCopyIsRefusedWithAMessage)
{
    exec("insert into T_KA_VB (ID_VB, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG) values (1, 2024, 1000, 1, 3, 3)");
    // The year dialog answers with the year already shown, 2024.
    form->dialogRunner = test::answerYear(2024);
    page->copyYear();
    EXPECT_EQ(prompter.lastMessage().text, "Das Zieljahr ist das angezeigte Jahr; es wird nichts kopiert.");
    EXPECT_TRUE(prompter.questions().isEmpty()) << "no question about a copy that does not happen";
    // Only the row inserted above exists, so nothing was copied.
    EXPECT_EQ(value("select count(*) as V from T_KA_VB").toInt(), 1);
}

} // namespace
} // namespace qel
