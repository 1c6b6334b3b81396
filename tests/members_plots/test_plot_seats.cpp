// Two seats changing the same plot's tenant: the second one is refused, and the lease history
// stays the one of the change that went through. Through the test server when there is one;
// embedded, two connections of this process share the file the same way.

#include "PlotsTestSupport.h"
#include "TestInstallation.h"

#include "members_plots/PlotGridData.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/PlotTenancy.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

using namespace qel;
using namespace qel::test;

namespace {

class PlotSeats : public PlotsTest, public ::testing::WithParamInterface<Access> {
protected:
    void SetUp() override
    {
        if (GetParam() == Access::Server && serverAddress().isEmpty())
            GTEST_SKIP() << "QEL_TEST_SERVER nicht gesetzt: kein Firebird-Server für den Server-Test.";
        plot(1, 1, "12");
        UnitOfWork::run(db(), [&](db::Transaction& t) { ChangePlotTenant(t, 1, erika, QDate(2020, 1, 1)); });
        if (GetParam() == Access::Server) {
            // Both seats reach the file through the server.
            db().detach();
            db().attach(params());
        }
        second.attach(params());
    }
    db::ConnectParams params()
    {
        db::ConnectParams p;
        p.database = GetParam() == Access::Server ? serverAddress() + u':' + m_database.path() : m_database.path();
        p.password = serverPassword();
        return p;
    }
    // Seat 1's grid of the club's plots with the list's rules.
    void openGrid()
    {
        auto provider = std::make_unique<PlotProvider>(db());
        const ListQuery q = PlotListQuery(1, false);
        provider->setSql(q.sql, q.params);
        PlotProvider& p = *provider;
        grid.setProvider(std::move(provider));
        PlotGridData::Options options;
        options.club = [] { return 1; };
        data = std::make_unique<PlotGridData>(db(), grid, [this] {
            try {
                grid.applyUpdates();
                return true;
            } catch (const Error& e) {
                prompter.error(e.message());
                return false;
            }
        }, options, prompter);
        data->attach(p);
        grid.open();
    }

    db::Database second;
    RecordSet grid;
    std::unique_ptr<PlotGridData> data;
};

TEST_P(PlotSeats, ATenantChangedByAnotherSeatMeanwhileIsNotOverwritten)
{
    openGrid();
    // Seat 2 gives the plot to Jens.
    UnitOfWork::run(second, [&](db::Transaction& t) { ChangePlotTenant(t, 1, jens, QDate(2024, 3, 1)); });
    // Seat 1 still shows Erika and gives the plot to Anna.
    ASSERT_TRUE(grid.locate("ID_PZ", 1));
    grid.edit();
    grid.setValue("ID_MG", anna);
    EXPECT_ANY_THROW(grid.post());
    EXPECT_EQ(prompter.lastMessage().kind, ScriptedPrompter::MessageKind::Error);
    EXPECT_EQ(column(1, "ID_MG").toInt64(), jens);
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2020, 1, 1), QDate(2024, 3, 1)), lease(jens, QDate(2024, 3, 1))}));
}

TEST_P(PlotSeats, FreeingAPlotAnotherSeatHoldsIsRefusedAndChangesNothing)
{
    db::Transaction open(second);
    LeaseBook(open).changeTenant(1, jens, QDate(2024, 3, 1));  // not committed yet
    EXPECT_ANY_THROW(UnitOfWork::run(db(), [&](db::Transaction& t) { FreePlot(t, 1, QDate(2024, 3, 2)); }));
    open.commit();
    EXPECT_EQ(column(1, "ID_MG").toInt64(), jens);
    EXPECT_EQ(leases(1), (QStringList{lease(erika, QDate(2020, 1, 1), QDate(2024, 3, 1)), lease(jens, QDate(2024, 3, 1))}));
}

INSTANTIATE_TEST_SUITE_P(Seats, PlotSeats, ::testing::Values(Access::Embedded, Access::Server),
                         [](const auto& info) { return info.param == Access::Server ? "Server" : "Embedded"; });

} // namespace
