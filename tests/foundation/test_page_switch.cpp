/*
 * Tests PageSwitch on a QTabWidget. Before each page change it asks a leave callback with (from,
 * to), and that callback can refuse. After a change it tells an enter callback the new page. Tests
 * drive it through the tab widget's setCurrentIndex and through showQuietly, then compare the
 * recorded calls.
 */
#include "foundation/forms/PageSwitch.h"

#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace qel;

namespace {

// Three pages; the page "Zahlungen" (1) is left only when its data could be written.
struct Pages {
    QTabWidget tabs;
    PageSwitch* pageSwitch = nullptr;
    bool paymentsWritten = true;
    std::vector<std::pair<int, int>> left; // (from, to) of every step asked
    std::vector<int> entered;

    Pages()
    {
        // The tabs are added before the PageSwitch exists, so starting on page 0 records nothing,
        // and the first logged step is (0, 1).
        for (const char* caption : {"Allgemein", "Zahlungen", "Anhänge"})
            tabs.addTab(new QWidget, QString::fromUtf8(caption));
        pageSwitch = new PageSwitch(
            &tabs,
            [this](int from, int to) {
                left.emplace_back(from, to);
                // Only leaving page 1 can be refused, and only while paymentsWritten is false;
                // every other step is allowed.
                return from != 1 || paymentsWritten;
            },
            [this](int to) { entered.push_back(to); });
    }
};

TEST(PageSwitch, APageIsLeftAndTheNextEntered)
{
    Pages p;
    p.tabs.setCurrentIndex(1);
    p.tabs.setCurrentIndex(2);
    EXPECT_EQ(p.left, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(p.entered, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.pageSwitch->current(), 2);
}

TEST(PageSwitch, APageThatCannotBeLeftKeepsTheUserWithoutASecondRound)
{
    Pages p;
    p.tabs.setCurrentIndex(1);
    p.paymentsWritten = false;
    // Refused: the tab widget is put back on page 1, and that move back must not call either
    // callback again.
    p.tabs.setCurrentIndex(2);
    EXPECT_EQ(p.tabs.currentIndex(), 1);
    EXPECT_EQ(p.pageSwitch->current(), 1);
    // Going back to the page asked nothing more and entered nothing.
    EXPECT_EQ(p.left.size(), 2u);
    EXPECT_EQ(p.entered, (std::vector<int>{1}));

    p.paymentsWritten = true;
    p.tabs.setCurrentIndex(0);
    EXPECT_EQ(p.tabs.currentIndex(), 0);
    EXPECT_EQ(p.entered, (std::vector<int>{1, 0}));
}

TEST(PageSwitch, AQuietChangeRunsNoStepAndIsThePageLeftNext)
{
    Pages p;
    p.pageSwitch->showQuietly(1);
    EXPECT_EQ(p.tabs.currentIndex(), 1);
    EXPECT_TRUE(p.left.empty());
    EXPECT_TRUE(p.entered.empty());

    p.tabs.setCurrentIndex(2);
    EXPECT_EQ(p.left, (std::vector<std::pair<int, int>>{{1, 2}}));
}

} // namespace
