// The year administration dialog headless: the coupling of its boxes, the question naming both
// years and all clubs, every step run in one go, and "Nein" copying nothing.

#include "BillingTestSupport.h"

#include "billing/ui/TfJahresVerw.h"

#include "TestAppContext.h"

#include <QCheckBox>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace qel {
namespace {

using Answer = Prompter::Answer;

class YearAdministrationTest : public test::DatabaseTest {
protected:
    YearAdministrationTest()
    {
        context.state().gjahr = 2024;
        data.club(7);
        data.club(8);
        data.member(71, 7);
        ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1) values (7, 2024, 14)");
        ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1) values (8, 2024, 21)");
        ExecuteIBSQL(db(), "insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1) values (71, 2024, 1)");
        ExecuteIBSQL(db(), "insert into T_GEMARKUNG (GEMARKUNG) values ('Lindenau')");
        ExecuteIBSQL(db(), "insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, HEBESATZ_A) values ('Lindenau', 2024, 300)");
        data.memberCharge(71, 2024, 2000, "1", "5");
    }
    int count(const char* tableAndCondition) { return data.count(QString::fromUtf8(tableAndCondition)); }

    test::BillingData data{db()};
    test::TestAppContext context{db()};
    ScriptedPrompter& prompter = context.scriptedPrompter();
};

TEST_F(YearAdministrationTest, AllChecksEveryBoxButTheMembersCharges)
{
    TfJahresVerw dialog(context);
    EXPECT_EQ(dialog.windowTitle(), "Daten in neues Jahr kopieren");
    dialog.allBox()->setChecked(true);
    for (int s = 0; s < YearStepCount; ++s)
        EXPECT_EQ(dialog.stepBox(YearStep(s))->isChecked(), YearStep(s) != YearStep::MemberCharges) << s;
    EXPECT_FALSE(dialog.openInvoicesBox()->isChecked());

    dialog.federationGroup()->setChecked(false);
    EXPECT_FALSE(dialog.stepBox(YearStep::FederationInsurance)->isChecked());
    EXPECT_FALSE(dialog.stepBox(YearStep::ClubCharges)->isChecked());
    EXPECT_TRUE(dialog.stepBox(YearStep::DistrictRates)->isChecked()) << "unchecking leaves the rates";
}

TEST_F(YearAdministrationTest, CopyingRunsEveryCheckedStepForAllClubs)
{
    TfJahresVerw dialog(context);
    dialog.allBox()->setChecked(true);
    prompter.expectQuestion(Answer::Yes);
    dialog.KopierenClick();
    ASSERT_FALSE(prompter.questions().isEmpty());
    EXPECT_TRUE(prompter.questions().first().startsWith("Alle markierten Einträge aus 2024 in das Jahr 2025 kopieren?"));
    EXPECT_TRUE(prompter.questions().first().contains("aller Vereine"));
    EXPECT_EQ(count("T_ABRVORG_VE where JAHR = 2025"), 2);
    EXPECT_EQ(count("T_MITGL_ZEITUNG where JAHR = 2025"), 1);
    EXPECT_EQ(count("T_GEMARKUNG_SATZ where JAHR = 2025"), 1);
    EXPECT_EQ(count("T_MG_SOLL where JAHR = 2025"), 0) << "the members' charges were not chosen";
    for (int s = 0; s < YearStepCount; ++s)
        EXPECT_FALSE(dialog.stepBox(YearStep(s))->isChecked()) << "done steps are unchecked";
    EXPECT_EQ(dialog.progress()->value(), 0);

    // Again: the question says the year holds data; nothing is doubled.
    TfJahresVerw again(context);
    again.allBox()->setChecked(true);
    prompter.expectQuestion(Answer::Yes);
    again.KopierenClick();
    EXPECT_TRUE(prompter.questions().last().contains("bereits Daten"));
    EXPECT_EQ(count("T_ABRVORG_VE where JAHR = 2025"), 2);
}

TEST_F(YearAdministrationTest, NoCopiesNothing)
{
    TfJahresVerw dialog(context);
    dialog.allBox()->setChecked(true);
    prompter.expectQuestion(Answer::No);
    dialog.KopierenClick();
    EXPECT_EQ(count("T_ABRVORG_VE where JAHR = 2025"), 0);
    EXPECT_TRUE(dialog.stepBox(YearStep::ClubSettings)->isChecked());
}

TEST_F(YearAdministrationTest, AFailingStepLeavesTheNewYearAsItWas)
{
    ExecuteIBSQL(db(), "create exception E_TEST_YEAR 'Abbruch'");
    ExecuteIBSQL(db(), "create trigger T_TEST_YEAR for T_GEMARKUNG_SATZ before insert as begin exception E_TEST_YEAR; end");
    TfJahresVerw dialog(context);
    dialog.allBox()->setChecked(true);
    prompter.expectQuestion(Answer::Yes);
    dialog.KopierenClick();
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(count("T_ABRVORG_VE where JAHR = 2025"), 0) << "the steps before the failing one are undone";
    EXPECT_TRUE(dialog.stepBox(YearStep::ClubSettings)->isChecked());
}

} // namespace
} // namespace qel
