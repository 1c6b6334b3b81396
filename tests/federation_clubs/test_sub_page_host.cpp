// The sub-pages of the billing pages: entering opens the current one, a sub-page that cannot
// be left keeps the user on it, a change of year or mode leaves and enters the current one
// again, and a failure while entering is shown once.

#include "federation_clubs/ui/SubPageHost.h"

#include "foundation/core/Error.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace qel {
namespace {

class SubPageHostTest : public ::testing::Test {
protected:
    SubPageHostTest()
    {
        for (int i = 0; i < 3; ++i)
            host.add(new QWidget, QStringLiteral("Seite %1").arg(i), [this, i] { log << QStringLiteral("+%1").arg(i); },
                     [this, i] {
                         log << QStringLiteral("-%1").arg(i);
                         return !refuse.contains(i);
                     });
    }

    QTabWidget tabs;
    ScriptedPrompter prompter;
    SubPageHost host{tabs, prompter};
    QStringList log;
    QList<int> refuse;
};

TEST_F(SubPageHostTest, OnlyAnEnteredPageOpensAndWritesItsSubPages)
{
    EXPECT_EQ(tabs.count(), 3);
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(log.isEmpty()) << "nothing opens while the host page is not shown";
    host.enter();
    tabs.setCurrentIndex(2);
    EXPECT_TRUE(host.leave());
    EXPECT_EQ(log, (QStringList{"+1", "-1", "+2", "-2"}));
    EXPECT_FALSE(host.entered());
    EXPECT_TRUE(host.leave()) << "a page left already has nothing to write";
}

TEST_F(SubPageHostTest, ASubPageThatCannotBeLeftKeepsTheUser)
{
    host.enter();
    refuse << 0;
    tabs.setCurrentIndex(2);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(host.current(), 0);
    EXPECT_FALSE(host.leave());
    EXPECT_TRUE(host.entered());
    EXPECT_FALSE(host.suspend());
    refuse.clear();
    tabs.setCurrentIndex(2);
    EXPECT_EQ(log, (QStringList{"+0", "-0", "-0", "-0", "-0", "+2"}));
}

TEST_F(SubPageHostTest, AChangeOfTheShownDataLeavesAndEntersTheCurrentSubPageAgain)
{
    EXPECT_TRUE(host.suspend()) << "not entered: nothing to leave";
    host.resume();
    EXPECT_TRUE(log.isEmpty());
    host.enter();
    EXPECT_TRUE(host.suspend());
    host.resume();
    EXPECT_EQ(log, (QStringList{"+0", "-0", "+0"}));
}

TEST_F(SubPageHostTest, ANewYearEntersTheSubPageAgainUnlessItCannotBeLeft)
{
    QSpinBox year;
    year.setRange(1900, 2999);
    year.setValue(2024);
    host.followYear(year);
    host.enter();
    year.setValue(2025);
    EXPECT_EQ(log, (QStringList{"+0", "-0", "+0"}));
    refuse << 0;
    year.setValue(2026);
    EXPECT_EQ(year.value(), 2025) << "the year whose data are shown";
    EXPECT_EQ(log.size(), 4);
}

TEST_F(SubPageHostTest, AFailureWhileEnteringIsShownOnce)
{
    host.add(new QWidget, QStringLiteral("Fehler"), [] { throw Error(QStringLiteral("Die Daten konnten nicht gelesen werden.")); });
    host.enter();
    tabs.setCurrentIndex(3);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().text, QStringLiteral("Die Daten konnten nicht gelesen werden."));
    EXPECT_EQ(host.current(), 3);
    EXPECT_TRUE(host.leave()) << "a sub-page without a leave step is left";
}

} // namespace
} // namespace qel
