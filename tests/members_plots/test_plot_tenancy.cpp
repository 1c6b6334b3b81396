// Changes of tenant and the lease history they leave, on a real database.

#include "PlotsTestSupport.h"

#include "members_plots/PlotTenancy.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"

using namespace qel;
using namespace qel::test;

namespace {

// Each change runs in its own unit of work, and insurance rows are added activated so that freeing
// can be seen to deactivate them.
class PlotTenancy : public PlotsTest {
protected:
    void run(const std::function<void(db::Transaction&)>& work) { UnitOfWork::run(db(), work); }
    void insurance(qint64 idPz, int year)
    {
        // The key is idPz × 10000 + year, for example 1 × 10000 + 2023 = 12023, unique per plot
        // and year.
        ExecuteIBSQL(db(), "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, AKTIVIERT) values (?, ?, ?, 'J')",
                     {idPz * 10000 + year, idPz, year});
    }
    // Three dates in ascending order, used as handover dates.
    const QDate d1{2023, 3, 1}, d2{2024, 4, 15}, d3{2024, 10, 31};
};

TEST_F(PlotTenancy, GivenChangedAndFreedTheHistoryHasOneRowPerTenant)
{
    plot(1, 1, "12");
    insurance(1, 2023);
    insurance(1, 2024);

    // The first tenant opens a lease with no end and sets the date of the last change.
    run([&](db::Transaction& t) { EXPECT_TRUE(ChangePlotTenant(t, 1, erika, d1)); });
    EXPECT_EQ(leases(1), QStringList{lease(erika, d1)});
    EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d1);

    run([&](db::Transaction& t) { EXPECT_TRUE(ChangePlotTenant(t, 1, jens, d2)); });
    // The change closes Erika's lease on d2 and opens Jens's on the same day.
    EXPECT_EQ(leases(1), (QStringList{lease(erika, d1, d2), lease(jens, d2)}));
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d2);

    // Freeing ends Jens's lease on d3, clears the tenant and deactivates both insurance years.
    run([&](db::Transaction& t) { FreePlot(t, 1, d3); });
    EXPECT_EQ(leases(1), (QStringList{lease(erika, d1, d2), lease(jens, d2, d3)}));
    EXPECT_TRUE(column(1, "ID_MG").isEmpty());
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d3);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_LAUBENVERS where ID_PZ=1 and AKTIVIERT='N'"), 2);
    // The derived date of the last change agrees with the history.
    EXPECT_EQ(GetIBSQLResult(db(), "LPW", "select LPW from P_GET_L_PAECHTERWECHSEL(1)").toDate(), d3);
    // The lease carries the plot's club.
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_PACHT where ID_PZ=1 and ID_VE=1"), 2);
}

TEST_F(PlotTenancy, TheSameTenantAgainChangesNothing)
{
    plot(1, 1, "12");
    run([&](db::Transaction& t) { ChangePlotTenant(t, 1, erika, d1); });
    // The same tenant returns false and leaves the history and the date of the last change as they
    // were.
    run([&](db::Transaction& t) { EXPECT_FALSE(ChangePlotTenant(t, 1, erika, d2)); });
    EXPECT_EQ(leases(1), QStringList{lease(erika, d1)});
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d1);
}

TEST_F(PlotTenancy, ZeroAsTenantCountsAsFree)
{
    // Tenant 0 is written directly. Changing 0 to 0 is no change, and giving the plot to Anna
    // leaves only her lease, none for 0.
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_MG) values (1, 1, '1', 0)");
    run([&](db::Transaction& t) { EXPECT_FALSE(ChangePlotTenant(t, 1, 0, d1)); });
    run([&](db::Transaction& t) { EXPECT_TRUE(ChangePlotTenant(t, 1, anna, d1)); });
    EXPECT_EQ(leases(1), QStringList{lease(anna, d1)});
}

TEST_F(PlotTenancy, AFailureWhileFreeingLeavesEverythingAsBefore)
{
    plot(1, 1, "12");
    insurance(1, 2024);
    run([&](db::Transaction& t) { ChangePlotTenant(t, 1, erika, d1); });
    // The last step of "frei" fails: the insurance rows refuse the change.
    ExecuteIBSQL(db(), "create exception E_TEST_LV 'Versicherung gesperrt'");
    // From now on, any update of an insurance row raises the test exception.
    ExecuteIBSQL(db(), "create trigger T_TEST_LV for T_PARZ_LAUBENVERS before update as begin exception E_TEST_LV; end");

    // The whole freeing is rolled back: tenant, date, lease and insurance stay as before.
    EXPECT_ANY_THROW(run([&](db::Transaction& t) { FreePlot(t, 1, d3); }));

    EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d1);
    EXPECT_EQ(leases(1), QStringList{lease(erika, d1)});
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ_LAUBENVERS where AKTIVIERT='J'"), 1);
}

TEST_F(PlotTenancy, AFreePlotIsAssignedWithItsLeaseATakenOneIsNot)
{
    plot(1, 1, "1");
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_MG) values (2, 1, '2', 0)");
    plot(3, 1, "3");
    run([&](db::Transaction& t) { ChangePlotTenant(t, 3, jens, d1); });
    // Plot 1 (null tenant) and plot 2 (tenant 0) are free and get assigned; plot 3, which Jens
    // holds, returns false.
    for (const auto& [idPz, assigned] : {std::pair{1, true}, std::pair{2, true}, std::pair{3, false}})
        run([&](db::Transaction& t) { EXPECT_EQ(AssignFreePlot(t, idPz, erika, d2), assigned) << idPz; });
    for (qint64 idPz : {1, 2}) {
        EXPECT_EQ(column(idPz, "ID_MG").toInt64(), erika) << idPz;
        EXPECT_EQ(column(idPz, "LPACHTWECHSEL").toDate(), d2) << idPz;
        EXPECT_EQ(leases(idPz), QStringList{lease(erika, d2)}) << idPz;
    }
    // The taken plot keeps its tenant and its history.
    EXPECT_EQ(column(3, "ID_MG").toInt64(), jens);
    EXPECT_EQ(column(3, "LPACHTWECHSEL").toDate(), d1);
    EXPECT_EQ(leases(3), QStringList{lease(jens, d1)});
}

TEST_F(PlotTenancy, AnUnknownPlotIsAnError)
{
    // Plot 4711 does not exist.
    EXPECT_THROW(run([&](db::Transaction& t) { ChangePlotTenant(t, 4711, erika, d1); }), Error);
}

TEST_F(PlotTenancy, FreeAllActsOnTheClubOrOnEveryClub)
{
    plot(1, 1, "1");
    plot(2, 1, "2");
    plot(3, 1, "3");
    plot(4, 2, "1");
    run([&](db::Transaction& t) {
        ChangePlotTenant(t, 1, erika, d1);
        ChangePlotTenant(t, 2, jens, d1);
        ChangePlotTenant(t, 4, anna, d1);
    });

    int freed = 0;
    // Club 1 has three plots but only plots 1 and 2 have tenants, so two are freed; club 2's plot
    // 4 stays with Anna.
    run([&](db::Transaction& t) { freed = FreeAllPlots(t, 1, d3); });
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(count("select count(*) as ANZ from T_PARZ where ID_VE=1 and ID_MG is not null"), 0);
    EXPECT_EQ(leases(1), QStringList{lease(erika, d1, d3)});
    EXPECT_EQ(leases(2), QStringList{lease(jens, d1, d3)});
    EXPECT_EQ(column(4, "ID_MG").toInt64(), anna);
    EXPECT_EQ(leases(4), QStringList{lease(anna, d1)});

    // Club 0 acts on every club, and only plot 4 is still let, so one plot is freed.
    run([&](db::Transaction& t) { freed = FreeAllPlots(t, 0, d3); });
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(leases(4), QStringList{lease(anna, d1, d3)});
}

TEST_F(PlotTenancy, FreeAllRefusesWhileALeaseBeginsLaterAndFreesNone)
{
    plot(1, 1, "1");
    plot(2, 1, "2", "a");
    plot(3, 2, "1");
    run([&](db::Transaction& t) {
        ChangePlotTenant(t, 1, erika, d1);
        ChangePlotTenant(t, 2, jens, d3); // handed over for a day after the run's
        ChangePlotTenant(t, 3, anna, d1);
    });

    // Plot 2's lease begins on d3, after the run date d2. Both club 1 and every club (0) are
    // refused, the message names the plot by garden and attribute, and nothing is freed.
    for (const int idVe : {1, 0}) {
        try {
            run([&](db::Transaction& t) { FreeAllPlots(t, idVe, d2); });
            ADD_FAILURE() << "freed although a lease begins later, club " << idVe;
        } catch (const Error& refused) {
            EXPECT_TRUE(refused.message().contains(QStringLiteral("Parzelle(n) 2 a beginnt erst nach dem 15.04.2024")))
                << qPrintable(refused.message());
        }
        EXPECT_EQ(leases(1), QStringList{lease(erika, d1)});
        EXPECT_EQ(leases(2), QStringList{lease(jens, d3)});
        EXPECT_EQ(column(1, "ID_MG").toInt64(), erika);
    }
    // Another club's later lease does not stop this club's run.
    int freed = 0;
    // Club 2's own plot 3 has no later lease, so its run frees that plot with the end date d2.
    run([&](db::Transaction& t) { freed = FreeAllPlots(t, 2, d2); });
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(leases(3), QStringList{lease(anna, d1, d2)});
}

TEST_F(PlotTenancy, LastChangeOfTenantIsTakenFromTheHistoryForTheClubOrAll)
{
    plot(1, 1, "1");
    plot(2, 2, "1");
    // Plot 1 has leases beginning on d1 and d3, and plot 2 has one beginning on d2. The date taken
    // is the latest beginning (d3 for plot 1), not an end.
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, BEGINN, ENDE) values (1, ?, ?, ?)", {erika, d1, d2});
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, BEGINN) values (1, ?, ?)", {jens, d3});
    ExecuteIBSQL(db(), "insert into T_PARZ_PACHT (ID_PZ, ID_MG, BEGINN) values (2, ?, ?)", {anna, d2});

    int plots = 0;
    // Club 1 updates only its plot 1; plot 2 keeps no date until the run for every club (0).
    run([&](db::Transaction& t) { plots = UpdateLastTenantChange(t, 1); });
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(column(1, "LPACHTWECHSEL").toDate(), d3);
    EXPECT_TRUE(column(2, "LPACHTWECHSEL").isEmpty());

    run([&](db::Transaction& t) { plots = UpdateLastTenantChange(t, 0); });
    EXPECT_EQ(plots, 2);
    EXPECT_EQ(column(2, "LPACHTWECHSEL").toDate(), d2);
}

TEST_F(PlotTenancy, NoPlotWithoutAClub)
{
    // Club 0 or -1 is refused by the database, and so is a missing club.
    for (int club : {0, -1}) {
        EXPECT_ANY_THROW(ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN) values (9, ?, '9')", {club}))
            << club;
    }
    EXPECT_ANY_THROW(ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, GARTEN) values (9, '9')"));
}

} // namespace
