// The rules of a plot grid over its dataset and its provider, on a real database: new rows,
// the club and tax rules, changes of tenant written with their leases, the journal.

#include "PlotsTestSupport.h"

#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/dataset/RecordSet.h"

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

class PlotGrid : public PlotsTest {
protected:
    // A grid of the club's plots with the list's rules; `journal` as the plot list keeps it.
    void open(bool journal, int club = 1)
    {
        m_club = club;
        auto provider = std::make_unique<PlotProvider>(db());
        const ListQuery q = PlotListQuery(club, false);
        provider->setSql(q.sql, q.params);
        // The reference is taken before the move because the unique_ptr is null afterwards. The
        // provider then lives on, owned by the set.
        PlotProvider& p = *provider;
        set.setProvider(std::move(provider));
        PlotGridData::Options options;
        options.journal = journal;
        options.club = [this] { return m_club; };
        options.wasser = "J";
        data = std::make_unique<PlotGridData>(db(), set, [this] { return write(); }, options, prompter);
        data->setToday([this] { return today; });
        data->attach(p);
        set.open();
    }
    // Used as the grid's save step. Any Error from applying the set's updates becomes an error
    // message on the prompter and a false result, so the tests can inspect that message.
    bool write()
    {
        try {
            set.applyUpdates();
            return true;
        } catch (const Error& e) {
            prompter.error(e.message());
            return false;
        }
    }
    // The ASSERT ends the helper and fails the test if the plot is not in the set. The post runs
    // the grid's rules and saves, so the tests read the database straight after.
    void edit(qint64 idPz, const std::vector<std::pair<QString, Value>>& values)
    {
        ASSERT_TRUE(set.locate("ID_PZ", idPz));
        set.edit();
        for (const auto& [field, value] : values)
            set.setValue(field, value);
        set.post();
    }

    RecordSet set;
    std::unique_ptr<PlotGridData> data;
    int m_club = 1;
    QDate today{2024, 5, 2};
};

TEST_F(PlotGrid, ANewPlotGetsItsKeyClubAndDefaultsAndIsWrittenWithItsJournalLine)
{
    open(true);
    // The new row gets the next key, the grid's club, WASSER from the options, and fixed defaults
    // for ELT and KL. It reaches the database and the journal only on post.
    ASSERT_TRUE(data->newPlot());
    EXPECT_EQ(set.value("ID_PZ").toInt64(), 900);
    EXPECT_EQ(set.value("ID_VE").toInt(), 1);
    EXPECT_EQ(set.value("WASSER").toString(), "J");
    EXPECT_EQ(set.value("ELT").toString(), "N");
    EXPECT_EQ(set.value("KL").toString(), "P");
    set.setValue("GARTEN", "A12");
    set.post();
    EXPECT_EQ(column(900, "GARTEN").toString(), "A12");
    EXPECT_EQ(journal(), QStringList{"I|900|G=A12, A=, B="});
}

TEST_F(PlotGrid, NoNewPlotWithoutAClub)
{
    // With club 0 no row is appended and the set is left out of edit mode.
    open(false, 0);
    EXPECT_FALSE(data->newPlot());
    EXPECT_EQ(prompter.lastMessage().text, PlotMessages::NeedsClub);
    EXPECT_EQ(set.rowCount(), 0);
    EXPECT_FALSE(set.isEditing());
}

TEST_F(PlotGrid, ChangingTheTenantWritesTheLeaseWithTheRow)
{
    plot(1, 1, "12");
    open(true);
    // Setting a tenant stamps the change date with `today` in both the database and the grid row,
    // and opens a lease that starts on that date.
    edit(1, {{"ID_MG", erika}});
    EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), today);
    EXPECT_EQ(set.value("LPACHTWECHSEL").toDate(), today);
    EXPECT_EQ(leases(1), QStringList{lease(erika, today)});

    today = QDate(2024, 9, 1);
    // A later change ends the running lease on the new date and opens the next tenant's lease on
    // the same day.
    edit(1, {{"ID_MG", jens}});
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2024, 5, 2), today), lease(jens, today)}));

    // Freed in the grid: the lease ends, no new one begins.
    today = QDate(2024, 12, 31);
    // Clearing ID_MG ends the running lease on `today` and opens no lease.
    edit(1, {{"ID_MG", Value()}});
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2024, 5, 2), QDate(2024, 9, 1)),
                                      lease(jens, QDate(2024, 9, 1), today)}));
    const QStringList lines = journal();
    // There is one journal line per change. The first records the tenant and the change date as
    // they were set.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("C|1|G=12, A=, B= ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("ID_MG:n>" + QString::number(erika))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("LPACHTWECHSEL:n>02.05.2024")) << lines[0].toStdString();
}

TEST_F(PlotGrid, AHandoverDateEnteredWithTheNewTenantDatesTheLeases)
{
    plot(1, 1, "12");
    open(false);
    // A date typed together with the tenant is used for the lease start instead of `today`.
    edit(1, {{"ID_MG", erika}, {"LPACHTWECHSEL", QDate(2024, 1, 1)}});
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(leases(1), QStringList{lease(erika, QDate(2024, 1, 1))});

    // Handed over in the middle of the year, entered later: the typed date counts, not today.
    edit(1, {{"ID_MG", jens}, {"LPACHTWECHSEL", QDate(2024, 7, 1)}});
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), QDate(2024, 7, 1));
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2024, 1, 1), QDate(2024, 7, 1)), lease(jens, QDate(2024, 7, 1))}));

    // A new tenant without a new date is dated today, not with the date of the last change.
    today = QDate(2024, 12, 31);
    edit(1, {{"ID_MG", erika}});
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), today);
    EXPECT_EQ(leases(1).last(), lease(erika, today));
}

// Sets up a lease that began on 2024-07-01 and then enters a handover a year too early.
TEST_F(PlotGrid, AHandoverDatedBeforeTheRunningLeaseBeganIsRefused)
{
    plot(1, 1, "12");
    open(false);
    edit(1, {{"ID_MG", erika}, {"LPACHTWECHSEL", QDate(2024, 7, 1)}});
    ASSERT_TRUE(set.locate("ID_PZ", 1));
    set.edit();
    set.setValue("ID_MG", jens);
    set.setValue("LPACHTWECHSEL", QDate(2023, 7, 1));  // the year mistyped
    // The post throws and shows the message with both dates. Neither the tenant nor the leases in
    // the database change.
    EXPECT_ANY_THROW(set.post());
    EXPECT_TRUE(prompter.lastMessage().text.startsWith(
        "Das Datum des Pächterwechsels (01.07.2023) liegt vor dem Beginn der laufenden Pacht (01.07.2024)."))
        << prompter.lastMessage().text.toStdString();
    EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
    EXPECT_EQ(leases(1), QStringList{lease(erika, QDate(2024, 7, 1))});
}

TEST_F(PlotGrid, AnEditWithoutTenantChangeLeavesTheHistoryAlone)
{
    // The plot is created with a tenant but no lease row or change date.
    plot(1, 1, "12", {}, {}, erika);
    open(false);
    // Editing another field adds no lease and no change date. The grid was opened without a
    // journal.
    edit(1, {{"BEREICH", "Süd"}});
    EXPECT_EQ(column(1, "BEREICH").toString(), "Süd");
    EXPECT_TRUE(leases(1).isEmpty());
    EXPECT_TRUE(column(1, "LPACHTWECHSEL").isEmpty());
    EXPECT_TRUE(journal().isEmpty());  // no journal in this grid
}

TEST_F(PlotGrid, ASaveWithBothPropertyTaxesIsRefusedAndNothingIsWritten)
{
    plot(1, 1, "12");
    open(false);
    ASSERT_TRUE(set.locate("ID_PZ", 1));
    set.edit();
    // Both property taxes are set to non-zero amounts.
    set.setValue("GSA", Money::fromInt(12));
    set.setValue("GSB", Money::fromInt(3));
    try {
        set.post();
        FAIL() << "the post went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), PlotMessages::PropertyTaxBoth);
    }
    // After the refusal the row stays in edit mode with the values already entered, so clearing
    // GSB alone lets the next post go through.
    EXPECT_TRUE(set.isEditing());
    set.setValue("GSB", Money());
    set.post();
    EXPECT_EQ(column(1, "GSA").toMoney(), Money::fromInt(12));
}

TEST_F(PlotGrid, ANewPlotWithATenantStartsItsLease)
{
    open(false);
    ASSERT_TRUE(data->newPlot());
    set.setValue("GARTEN", "3");
    set.setValue("ID_MG", jens);
    set.post();
    // A new row posted with a tenant opens that tenant's lease starting `today`.
    EXPECT_EQ(leases(900), QStringList{lease(jens, today)});
}

TEST_F(PlotGrid, APlotWithALeaseStaysAPlotWithoutOneIsDeletedWithItsJournalLine)
{
    plot(1, 1, "12", "a", "Nord");
    plot(2, 1, "13", {}, "Nord");
    open(true);
    edit(1, {{"ID_MG", anna}});
    // The lease would point at a plot that is gone: refused, the row and its lease stay.
    ASSERT_TRUE(set.locate("ID_PZ", 1));
    // Deleting a plot that has a lease throws. The row stays in the set with no pending change,
    // the lease is kept, and no delete line is journalled.
    EXPECT_THROW(set.deleteRow(), Error);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_PZ = 1"), 1);
    EXPECT_TRUE(set.locate("ID_PZ", 1));
    EXPECT_FALSE(set.hasChanges());
    EXPECT_EQ(leases(1), QStringList{lease(anna, today)});
    EXPECT_NE(journal().last().left(2), "D|");

    ASSERT_TRUE(set.locate("ID_PZ", 2));
    // Plot 2 has no tenant or lease, so it is deleted, and its journal line carries the values it
    // was created with.
    set.deleteRow();
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ"), 1);
    EXPECT_EQ(journal().last(), "D|2|G=13, A=, B=Nord");
}

} // namespace
