// The bulk commands of the plot list and the club form's plot tools: their questions, what
// they act on, and that they write all or nothing.

#include "PlotsTestSupport.h"
#include "FileModes.h"

#include "members_plots/PlotCommands.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotTenancy.h"

#include "foundation/app/UnitOfWork.h"

#include <QFile>

using namespace qel;
using namespace qel::test;

namespace {

using Answer = Prompter::Answer;

class PlotBulk : public PlotsTest {
protected:
    PlotBulk()
    {
        // The lambda reads `today` on each call, so every date the commands stamp (such as the end
        // of a freed lease) is the fixed 2024-06-30 rather than the clock.
        commands.setToday([this] { return today; });
        plot(1, 1, "1");
        plot(2, 1, "2");
        plot(3, 2, "1");
        // One unit of work gives each of the three plots a tenant with its own start date: plots 1
        // and 2 belong to club 1 and plot 3 to club 2. The club-scoped tests rely on this split.
        UnitOfWork::run(db(), [&](db::Transaction& t) {
            ChangePlotTenant(t, 1, erika, QDate(2020, 1, 1));
            ChangePlotTenant(t, 2, jens, QDate(2021, 1, 1));
            ChangePlotTenant(t, 3, anna, QDate(2022, 1, 1));
        });
    }
    PlotCommands commands{context};
    QDate today{2024, 6, 30};
};

TEST_F(PlotBulk, CreatingNPlotsMakesThatManyForTheClub)
{
    prompter.expectQuestion(Answer::Yes);
    prompter.expectText(QStringLiteral("3"));
    // Expects five plots for club 1: the fixture's two plus the three requested. The journal shows
    // that the new keys run from 900 upward.
    const QList<qint64> keys = commands.createMany({1, "J", "N"}, true);
    EXPECT_EQ(keys.size(), 3);
    EXPECT_EQ(prompter.questions().first(), PlotMessages::CreateManyQuestion);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_VE=1"), 5);
    EXPECT_EQ(journal(), (QStringList{"I|900|G=, A=, B=", "I|901|G=, A=, B=", "I|902|G=, A=, B="}));
}

TEST_F(PlotBulk, ACountThatIsNoWholeNumberCreatesNone)
{
    // A word, a decimal written with a comma and an empty answer are each refused with a message
    // that quotes the text. The prompter is cleared so each pass starts with fresh answers.
    for (const QString& text : {QStringLiteral("drei"), QStringLiteral("2,5"), QStringLiteral("")}) {
        prompter.clear();
        prompter.expectQuestion(Answer::Yes);
        prompter.expectText(text);
        EXPECT_TRUE(commands.createMany({1, "J", "N"}, false).isEmpty());
        EXPECT_EQ(prompter.lastMessage().text, PlotMessages::NotAWholeNumber(text));
    }
    // Zero passes the number check but still creates nothing.
    prompter.expectQuestion(Answer::Yes);
    prompter.expectText(QStringLiteral("0"));
    EXPECT_TRUE(commands.createMany({1, "J", "N"}, false).isEmpty());
    // Answering No stops the command before the count is asked, so only the question is scripted.
    prompter.expectQuestion(Answer::No);
    EXPECT_TRUE(commands.createMany({1, "J", "N"}, false).isEmpty());
    EXPECT_TRUE(commands.createMany({0, "J", "N"}, false).isEmpty());
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::NeedsClub);
    // None of the refused or declined calls wrote a row, so only the fixture's three plots remain.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 3);
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(PlotBulk, FreeAllNamesTheClubAndActsOnItsPlotsOnly)
{
    prompter.expectQuestion(Answer::Yes);
    // Only club 1's plots 1 and 2 are freed, so the done message counts 2 and plot 3 keeps its
    // tenant.
    EXPECT_TRUE(commands.freeAll(1));
    EXPECT_EQ(prompter.questions().first(), PlotMessages::FreeAllQuestion(PlotMessages::ScopeOfClub("KGV Sonnenschein")));
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::FreeAllDone(2));
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_MG is not null"), 1);
    // Freeing closes the running lease on `today`, while club 2's lease stays open.
    EXPECT_EQ(leases(1), QStringList{lease(erika, QDate(2020, 1, 1), today)});
    EXPECT_EQ(leases(3), QStringList{lease(anna, QDate(2022, 1, 1))});

    // Club 0 means every club: a No returns false, a Yes frees the rest, and the question names
    // all clubs.
    prompter.expectQuestion(Answer::No);
    EXPECT_FALSE(commands.freeAll(0));
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(commands.freeAll(0));
    EXPECT_EQ(prompter.questions().last(), PlotMessages::FreeAllQuestion(PlotMessages::ScopeAllClubs));
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_MG is not null"), 0);
}

TEST_F(PlotBulk, FreeAllIsOneTransaction)
{
    // The second plot's insurance refuses the change: nothing at all is freed.
    ExecuteIBSQL(db(), "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR) values (1, 2, 2024)");
    // The trigger makes any update of T_PARZ_LAUBENVERS fail, and the row inserted above belongs
    // to plot 2, so freeing stops partway through club 1.
    ExecuteIBSQL(db(), "create exception E_TEST_LV 'gesperrt'");
    ExecuteIBSQL(db(), "create trigger T_TEST_LV for T_PARZ_LAUBENVERS before update as begin exception E_TEST_LV; end");
    prompter.expectQuestion(Answer::Yes);
    EXPECT_FALSE(commands.freeAll(1));
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    // All three tenants remain and no lease has an end date. Any plot freed before the failure was
    // rolled back with the rest.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_MG is not null"), 3);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_PACHT where ENDE is not null"), 0);
}

TEST_F(PlotBulk, LastChangeOfTenantAsksAndActsOnTheClub)
{
    // Clearing the column everywhere makes the command's writes visible. Only club 2's plot 3
    // takes its lease start date, and club 1's plot 1 stays empty.
    ExecuteIBSQL(db(), "update T_PARZ set LPACHTWECHSEL=null");
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(commands.updateLastTenantChange(2));
    EXPECT_EQ(prompter.questions().first(), PlotMessages::LastChangeQuestion(PlotMessages::ScopeOfClub("KGV Abendrot")));
    EXPECT_EQ(column(3, "LPACHTWECHSEL").toDate(), QDate(2022, 1, 1));
    EXPECT_TRUE(column(1, "LPACHTWECHSEL").isEmpty());
}

TEST_F(PlotBulk, ReadingOrderNeedsAClub)
{
    // Without a club the command refuses before asking anything.
    EXPECT_FALSE(commands.setReadingOrder(0));
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::ReadingOrderNeedsClub);
    EXPECT_TRUE(prompter.questions().isEmpty());

    // A garden name without digits cannot be ordered by number. It is listed in the final message,
    // while plot 1, named "1", still gets reading position 1.
    ExecuteIBSQL(db(), "update T_PARZ set GARTEN='Vereinshaus' where ID_PZ=2");
    prompter.expectQuestion(Answer::Yes);
    EXPECT_TRUE(commands.setReadingOrder(1));
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::ReadingOrderWithoutDigits({"Vereinshaus"}));
    EXPECT_EQ(column(1, "POS_ZABL_E").toInt(), 1);
}

TEST_F(PlotBulk, TheMeterSheetIsSavedWithTheColumnsTheImportExpects)
{
    ExecuteIBSQL(db(), "update T_PARZ set WASSER='J'");
    // An empty selection is refused before any question is asked.
    EXPECT_TRUE(commands.exportNewMeterSheet(u'W', {}).isEmpty());
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::NothingSelected);

    prompter.expectQuestion(Answer::Yes);
    QString file;
    {
        // A umask of 022 would normally leave a new file readable by group and others. The scope
        // restores the old umask when it closes.
        test::UmaskScope umask(022);
        file = commands.exportNewMeterSheet(u'W', {1, 2});
    }
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith("/WASSERZAEHLERDATEN_NEU.csv"));
    // Names of the plots' members: the owner's alone, whatever the umask.
    EXPECT_EQ(test::modeOf(file), 0600);
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The byte order mark is stripped and lines are split on CRLF, giving three lines: the header
    // and one row for each selected plot.
    const QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "POS_ZABL_W;GARTEN;ATT;BEREICH;VORNAME;NAME;ZNUMMER;AKTIV;DATUM;ANFSTAND;INFO;GUTHABEN;EICHJAHR;"
                        "HERSTELLER;TYPENBEZ;GUELTIG_BIS;ID_PZ");
    EXPECT_TRUE(lines[1].contains(";Erika;Muster;z_ ;J;")) << lines[1].toStdString();

    // Shown in the table window instead.
    prompter.expectQuestion(Answer::No);
    // Answering No writes no file. The rows go to the temp table TEMP, which is shown, and the
    // returned path is empty.
    EXPECT_TRUE(commands.exportNewMeterSheet(u'W', {1}).isEmpty());
    EXPECT_EQ(context.shownTempTables, QStringList{"TEMP"});
    EXPECT_EQ(context.tempTables().readQuery("select count(*) as N from TEMP").rows.at(0).at(0).toInt(), 1);
}

} // namespace
