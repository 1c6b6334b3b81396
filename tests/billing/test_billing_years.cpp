// Billing settings per club and year, garden-house insurance premiums (the C++ computation and
// the database's P_GET_TAB_LV_VE over one table of cases, the simple mode's grading) and the
// copies of a year into the next on a two-club database.

#include "BillingTestSupport.h"

#include "billing/BillingSettings.h"
#include "billing/InsurancePremium.h"
#include "billing/YearCopies.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::money;

// Database fixture with two clubs, 7 and 8. Each club has one member and its own plots, so every
// copy or listing of one club can be checked against the other. Its helpers write rows directly
// with SQL and read them back through `data`.
class BillingYearTest : public test::DatabaseTest {
protected:
    // Plot 701 belongs to member 71, plot 702 to no member and plot 801 to member 81. The
    // year-copy tests build their club years on 701 and 801.
    BillingYearTest()
    {
        data.club(7);
        data.club(8);
        data.member(71, 7);
        data.member(81, 8);
        plot(701, 7, 71);
        plot(702, 7, 0);
        plot(801, 8, 81);
    }

    // The plot's GARTEN is its own id as text. A member id of 0 stores NULL in ID_MG, which leaves
    // the plot without a tenant.
    void plot(int idPz, int idVe, int idMg)
    {
        ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, GARTEN, ID_MG) values (?, ?, ?, ?)",
                     {idPz, idVe, QString::number(idPz), idMg ? Value(idMg) : Value()});
    }
    // The library code under test runs inside UnitOfWork::run. The failed-copy test depends on a
    // throw from `work` taking back every change the work made.
    void run(const std::function<void(db::Transaction&)>& work) { UnitOfWork::run(db(), work); }
    // ASSERT_TRUE in a void helper only leaves this helper, so the test itself goes on after a
    // failed statement; the SQL text is added to the failure message.
    void exec(const char* sql, const db::Params& params = {}) { ASSERT_TRUE(ExecuteIBSQL(db(), sql, params)) << sql; }
    // The argument is a table name followed by an optional where clause, such as "T_ABRVORG_VE
    // where ID_VE = 7".
    int count(const char* tableAndCondition, const db::Params& params = {})
    {
        return data.count(QString::fromUtf8(tableAndCondition), params);
    }
    // Every row of the club-bound tables of a club and year, as one text (to see "untouched").
    QString snapshot(int idVe, int year)
    {
        // Neither keys nor the year appear in the text, so a correct copy into another year gives
        // the same text as its source. That is what lets tests compare snapshot(7, 2025) with
        // snapshot(7, 2024).
        QString text;
        // There is one list() per table, and the charges are ordered by cost type and key. Plot
        // insurances and newspapers are reached through joins on T_PARZ and T_MITGL.
        const char* queries[] = {
            "select list(ID_KA || ':' || BMENGE || ':' || EBETRAG || ':' || coalesce(RENR, '-'), ',') as L from "
            "(select * from T_VE_SOLL where ID_VE = ? and JAHR = ? order by ID_KA, ID_SOLL)",
            "select list(ID_VER || ':' || BEITRAG_GRUND_LV, ',') as L from T_LAUBENVER_POS where ID_VE = ? and JAHR = ?",
            "select list(WERT_VON || ':' || BEITRAG, ',') as L from T_LAUBENVER_PRSTAFFEL where ID_VE = ? and JAHR = ?",
            "select list(L.ID_PZ || ':' || L.HVLAUBE, ',') as L from T_PARZ_LAUBENVERS L join T_PARZ P on P.ID_PZ = L.ID_PZ "
            "where P.ID_VE = ? and L.JAHR = ?",
            "select list(Z.ID_MG || ':' || Z.M1, ',') as L from T_MITGL_ZEITUNG Z join T_MITGL M on M.ID_MG = Z.ID_MG "
            "where M.ID_VE = ? and Z.JAHR = ?",
            "select list(MAHNFRIST1 || ':' || ABRMODUS_LV, ',') as L from T_ABRVORG_VE where ID_VE = ? and JAHR = ?",
        };
        // Each table's list ends with '|', so a change in one table cannot be mistaken for the
        // same text in a neighbouring one.
        for (const char* sql : queries)
            text += data.value("L", QString::fromUtf8(sql), {idVe, year}).toString() + QLatin1Char('|');
        return text;
    }
    // A year of a club's data: presets, insurance conditions and grading, a plot's insurance, a
    // member's newspapers and the billing settings.
    void clubYear(int idVe, int idPz, int idMg, int year, const char* price)
    {
        // Every kind of data takes `price`, so the two clubs and two years that tests set up with
        // different prices give different snapshots.
        data.clubCharge(idVe, year, 1010, "1", price);
        // clubCharge makes level-'V' rows, as the expected texts of the marked-rows test show;
        // this one is moved to level 'M'.
        exec("update T_VE_SOLL set BEZUG = 'M' where ID_VE = ? and JAHR = ? and ID_KA = 1010", {idVe, year});
        // Insurance 1 gets base premium `price` and a single grading band from 0 to 5000 at the
        // same premium.
        exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV) values (?, 1, ?, ?)",
             {idVe, year, money(price)});
        exec("insert into T_LAUBENVER_PRSTAFFEL (ID_VE, ID_VER, JAHR, WERT_VON, WERT_BIS, BEITRAG) values (?, 1, ?, 0, 5000, ?)",
             {idVe, year, money(price)});
        // The plot's insurance row has building value `price`, and the member has a newspaper with
        // M1 = 2.
        exec("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, HVLAUBE) values (?, ?, 1, ?)", {idPz, year, money(price)});
        exec("insert into T_MITGL_ZEITUNG (ID_MG, JAHR, M1) values (?, ?, 2)", {idMg, year});
        // The club's settings for the year: MAHNFRIST1 14 and insurance mode 'E', the simple one.
        exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, ABRMODUS_LV) values (?, ?, 14, 'E')", {idVe, year});
    }

    // It is declared after the methods, but member initializers run before the constructor body,
    // so the constructor can already use `data`.
    test::BillingData data{db()};
};

// --- Settings -------------------------------------------------------------------------------------

TEST_F(BillingYearTest, TheSettingsRowIsCreatedOncePerClubAndYearWithTheDetailedInsurance)
{
    // EnsureClubSettings reports true only when it inserted the row. A second call for 7/2024
    // finds the row and returns false.
    bool created = false;
    run([&](db::Transaction& t) { created = EnsureClubSettings(t, 7, 2024); });
    EXPECT_TRUE(created);
    run([&](db::Transaction& t) { created = EnsureClubSettings(t, 7, 2024); });
    EXPECT_FALSE(created);
    run([&](db::Transaction& t) { EnsureClubSettings(t, 7, 2025); });
    // The 2025 call adds a second row for club 7, while club 8 still has none.
    EXPECT_EQ(count("T_ABRVORG_VE where ID_VE = 7"), 2);
    EXPECT_EQ(count("T_ABRVORG_VE where ID_VE = 8"), 0);
    // A newly made settings row has insurance mode 'D', the detailed one.
    EXPECT_EQ(data.value("M", "select ABRMODUS_LV as M from T_ABRVORG_VE where ID_VE = 7 and JAHR = 2024").toString(), "D");
}

TEST_F(BillingYearTest, TheInsuranceModeIsDetailedUnlessTheRowSaysSimple)
{
    // A missing row gives "D", and so does a row whose ABRMODUS_LV is NULL. Only a stored 'E'
    // switches the mode.
    EXPECT_EQ(ClubInsuranceMode(db(), 7, 2024), "D") << "no row";
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, ABRMODUS_LV) values (7, 2024, NULL)");
    EXPECT_EQ(ClubInsuranceMode(db(), 7, 2024), "D") << "empty";
    exec("update T_ABRVORG_VE set ABRMODUS_LV = 'E' where ID_VE = 7");
    EXPECT_EQ(ClubInsuranceMode(db(), 7, 2024), "E");
    // Club 8 has no settings row here, so it falls back to "D" whatever club 7 holds.
    EXPECT_EQ(ClubInsuranceMode(db(), 8, 2024), "D");
}

TEST_F(BillingYearTest, TheFederationsSettingsReachEveryClubOfThatYear)
{
    // Federation 1's settings for 2024. Club 7 already has a 2024 row with MAHNFRIST1 99 and a
    // 2023 row.
    exec("insert into T_ABRVORG_VB (ID_VB, JAHR, MAHNFRIST1, MAHNFRIST2, ABRMODUS_LV, CALC_GSA) values (1, 2024, 10, 20, 'E', 'J')");
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1, SOLL_PFLICHTSTUNDEN) values (7, 2024, 99, 12)");
    exec("insert into T_ABRVORG_VE (ID_VE, JAHR, MAHNFRIST1) values (7, 2023, 99)");
    run([](db::Transaction& t) { AssignFederationSettingsToClubs(t, 1, 2024); });
    // Two matching rows means club 7's existing row was overwritten (99 becomes 10) and a row
    // exists for club 8 as well.
    EXPECT_EQ(count("T_ABRVORG_VE where JAHR = 2024 and MAHNFRIST1 = 10 and MAHNFRIST2 = 20 and ABRMODUS_LV = 'E' "
                    "and CALC_GSA = 'J'"),
              2);
    EXPECT_EQ(data.value("S", "select SOLL_PFLICHTSTUNDEN as S from T_ABRVORG_VE where ID_VE = 7 and JAHR = 2024").toMoney(),
              money("12"))
        << "a column the federation does not have stays";
    // Only the federation's year is touched; club 7's 2023 row keeps its 99.
    EXPECT_EQ(data.value("M", "select MAHNFRIST1 as M from T_ABRVORG_VE where ID_VE = 7 and JAHR = 2023").toInt(), 99);
}

// --- Premiums ---------------------------------------------------------------------------------------

struct PremiumCase {
    // total and base are expected amounts in decimal text, turned into Money by money().
    const char* name;
    PlotInsurance plot;
    InsuranceConditions conditions;
    const char* total;
    const char* base;
};

// Step and building premium default to "0", so conditions("13.25") sets a base premium only.
InsuranceConditions conditions(const char* base, const char* step = "0", const char* premium = "0")
{
    InsuranceConditions c;
    c.basePremium = money(base);
    c.buildingStep = money(step);
    c.buildingPremium = money(premium);
    return c;
}

PlotInsurance building(const char* value, bool halfYear = false)
{
    PlotInsurance p;
    p.building = money(value);
    p.halfYear = halfYear;
    return p;
}

// Worked rows. "three steps": 2500 / 1000 is 2.5, rounded up to 3 steps, and 3 × 3 = 9.00.
// "remainder not above 0.01": 2000.005 leaves 0.005 over two steps, so 2 × 3 = 6.00. "remainder
// above 0.01": 2000.02 leaves 0.02, so 3 steps again and 9.00. "half-year rule": 13.25 / 2 =
// 6.625; the base keeps 6.625 and the total is rounded to 6.63. "base and steps": 20 + 1 × 2.5 =
// 22.50.
std::vector<PremiumCase> premiumCases()
{
    std::vector<PremiumCase> cases = {
        {"three steps", building("2500"), conditions("0", "1000", "3"), "9.00", "0"},
        {"remainder not above 0.01", building("2000.005"), conditions("0", "1000", "3"), "6.00", "0"},
        {"remainder above 0.01", building("2000.02"), conditions("0", "1000", "3"), "9.00", "0"},
        {"step 0", building("500"), conditions("0", "0", "3"), "0.00", "0"},
        {"half-year rule", building("0", true), conditions("13.25"), "6.63", "6.625"},
        {"base and steps", building("1000"), conditions("20", "1000", "2.5"), "22.50", "20"},
    };
    // With activated false the total is 0.00 even though the same building and conditions would
    // otherwise give 20 + 9.
    PremiumCase off{"not activated", building("2500"), conditions("20", "1000", "3"), "0.00", "0"};
    off.plot.activated = false;
    cases.push_back(off);
    // Without base insurance the total is 0.00 as well, building steps included.
    PremiumCase noBase{"no base insurance", building("2500"), conditions("20", "1000", "3"), "0.00", "0"};
    noBase.plot.baseInsurance = false;
    cases.push_back(noBase);
    // Flat glass adds its premium whatever the glass value, which is 0 here: 10 + 4 = 14.00. The
    // copy below with glass switched off keeps only the 10.
    PremiumCase flatGlass{"flat glass", building("0"), conditions("10"), "14.00", "10"};
    flatGlass.conditions.glassPremium = money("4");
    flatGlass.plot.glass = true;
    cases.push_back(flatGlass);
    PremiumCase glassNotTaken = flatGlass;
    glassNotTaken.name = "flat glass not taken";
    glassNotTaken.plot.glass = false;
    glassNotTaken.total = "10.00";
    cases.push_back(glassNotTaken);
    // Graded glass: 1200 / 500 is 2.4, rounded up to 3 steps, and 3 × 1.5 = 4.50.
    PremiumCase gradedGlass{"graded glass", building("0"), conditions("0"), "4.50", "0"};
    gradedGlass.conditions.glassGraded = true;
    gradedGlass.conditions.glassStep = money("500");
    gradedGlass.conditions.glassPremium = money("1.5");
    gradedGlass.plot.glass = true;
    gradedGlass.plot.glassValue = money("1200");
    cases.push_back(gradedGlass);
    // Index 1 of the extra insurances is stored in the ZV2 columns, as the insert in the database
    // test shows. A non-zero value of 1 is enough for the flat 4.
    PremiumCase flatExtra{"flat additional insurance", building("0"), conditions("0"), "4.00", "0"};
    flatExtra.conditions.extraPremium[1] = money("4");
    flatExtra.plot.extraValue[1] = money("1");
    cases.push_back(flatExtra);
    // Index 3 maps to ZV4: 250 / 100 is 2.5, so 3 steps of 2.5 give 7.50.
    PremiumCase gradedExtra{"graded additional insurance", building("0"), conditions("0"), "7.50", "0"};
    gradedExtra.conditions.extraGraded[3] = true;
    gradedExtra.conditions.extraStep[3] = money("100");
    gradedExtra.conditions.extraPremium[3] = money("2.5");
    gradedExtra.plot.extraValue[3] = money("250");
    cases.push_back(gradedExtra);
    return cases;
}

TEST(InsurancePremiumRules, TheDetailedPremiumFollowsTheTableOfCases)
{
    for (const PremiumCase& c : premiumCases()) {
        const InsurancePremium premium = ComputeInsurancePremium(c.plot, c.conditions);
        EXPECT_EQ(premium.total, money(c.total)) << c.name;
        EXPECT_EQ(premium.base, money(c.base)) << c.name;
    }
    // Graded exposes the step count itself: 2500 over steps of 1000 gives 3.
    EXPECT_EQ(Graded(money("2500"), money("1000"), money("3")).steps, 3);
}

TEST_F(BillingYearTest, TheDatabaseComputesTheSamePremiumsPerPlot)
{
    // The same cases go through the stored procedure. Each case gets plot 1001, 1002, and so on,
    // and an insurance id equal to its plot, so no case's conditions reach another's plot.
    const std::vector<PremiumCase> cases = premiumCases();
    // Indexing with a bool turns false into 'N' and true into 'J', the database's yes/no letters.
    const char* yn[] = {"N", "J"};
    int idPz = 1000;
    for (const PremiumCase& c : cases) {
        ++idPz;
        plot(idPz, 7, 0);
        const InsuranceConditions& k = c.conditions;
        const int idVer = idPz; // one insurance per case
        exec("insert into T_LAUBENVER (ID_VE, ID_VER) values (7, ?)", {idVer});
        // The C++ fields map to columns as follows: buildingStep to WERT_HV_GEB_LV, glassStep to
        // WERT_GLAS, extra index 1 to the ZV2 columns and extra index 3 to the ZV4 columns.
        exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV, WERT_HV_GEB_LV, BEITRAG_HV_GEB_LV, "
             "WERT_GLAS, BEITRAG_GLAS_LV, STP_GLAS, WERT_ZV2, BEITRAG_ZV2, STP_ZV2, WERT_ZV4, BEITRAG_ZV4, STP_ZV4) "
             "values (7, ?, 2024, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {idVer, k.basePremium, k.buildingStep, k.buildingPremium, k.glassStep, k.glassPremium,
              yn[k.glassGraded], k.extraStep[1], k.extraPremium[1], yn[k.extraGraded[1]], k.extraStep[3],
              k.extraPremium[3], yn[k.extraGraded[3]]});
        const PlotInsurance& p = c.plot;
        exec("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, AKTIVIERT, LV, HJBEITRAG, HVLAUBE, GLASBRUCH, "
             "WERT_GLAS, WERT_ZV2, WERT_ZV4) values (?, 2024, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {idPz, idVer, yn[p.activated], yn[p.baseInsurance], yn[p.halfYear], p.building, yn[p.glass], p.glassValue,
              p.extraValue[1], p.extraValue[3]});
    }
    // This walks the same numbering again, so plot 1000 + n is checked against case n.
    idPz = 1000;
    for (const PremiumCase& c : cases) {
        ++idPz;
        EXPECT_EQ(data.value("G", "select GESBEITRAG as G from P_GET_TAB_LV_VE(7, 2024) where ID_PZ = ?", {idPz}).toMoney(),
                  money(c.total))
            << c.name;
        EXPECT_EQ(data.value("G", "select GRUNDBEITRAG as G from P_GET_TAB_LV_VE(7, 2024) where ID_PZ = ?", {idPz}).toMoney(),
                  money(c.base))
            << c.name;
    }
    // Plot 1001 holds "three steps", so the procedure's step count must agree with Graded's 3.
    EXPECT_EQ(data.value("A", "select ANZHV as A from P_GET_TAB_LV_VE(7, 2024) where ID_PZ = 1001").toInt(), 3);
    EXPECT_EQ(count("P_GET_TAB_LV_VE(8, 2024)"), 0) << "the other club's plots are not listed";
}

TEST_F(BillingYearTest, TheSimplePremiumComesFromTheGradingOfTheInsuranceAndYear)
{
    exec("insert into T_LAUBENVER (ID_VE, ID_VER) values (7, 1)");
    // The shipped standard grading is loaded into club 7, insurance 1, 2024. The check below only
    // needs it to have more than three bands.
    exec("execute procedure P_GET_LV_PRSTAFFEL_TEMPLATE(7, 1, 2024)"); // the shipped standard grading
    ASSERT_GT(count("T_LAUBENVER_PRSTAFFEL where ID_VE = 7 and JAHR = 2024"), 3);
    const struct {
        const char* sum;
        const char* premium;
    } cases[] = {{"0", "0"}, {"1", "25"}, {"5000", "25"}, {"5000.01", "40"}, {"29999", "95"}, {"1000000", "120"}};
    int idPz = 2000;
    for (const auto& c : cases) {
        // Each sum gets its own plot, 2001 onwards, with only a total sum set on the insurance
        // row.
        plot(++idPz, 7, 0);
        exec("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, VERS_SUMME_GES) values (?, 2024, 1, ?)",
             {idPz, money(c.sum)});
    }
    idPz = 2000;
    for (const auto& c : cases) {
        ++idPz;
        EXPECT_EQ(data.value("B", "select BEITRAG as B from P_GET_TAB_LV_VE_E(7, 2024) where ID_PZ = ?", {idPz}).toMoney(),
                  money(c.premium))
            << c.sum;
    }
    // Plot 2002 has sum 1. Once it is switched off, its premium is an empty Money rather than 25.
    exec("update T_PARZ_LAUBENVERS set AKTIVIERT = 'N' where ID_PZ = 2002");
    EXPECT_EQ(data.value("B", "select BEITRAG as B from P_GET_TAB_LV_VE_E(7, 2024) where ID_PZ = 2002").toMoney(), Money());
}

TEST_F(BillingYearTest, TheStoredStandardGradingIsReplacedAndLoaded)
{
    // Two bands, the second with NULL as its upper edge. P_SET stores club 7's grading as the
    // template, so the template has 2 rows.
    exec("insert into T_LAUBENVER_PRSTAFFEL (ID_VE, ID_VER, JAHR, WERT_VON, WERT_BIS, BEITRAG) values (7, 1, 2024, 0, 100, 1)");
    exec("insert into T_LAUBENVER_PRSTAFFEL (ID_VE, ID_VER, JAHR, WERT_VON, WERT_BIS, BEITRAG) values (7, 1, 2024, 100, NULL, 2)");
    exec("execute procedure P_SET_LV_PRSTAFFEL_TEMPLATE(7)");
    EXPECT_EQ(count("T_LAUBENVER_PRSTAFFEL_TEMPLATE"), 2);
    // Loading the template twice into club 8, insurance 3, 2025 still gives 2 rows, not 4.
    exec("execute procedure P_GET_LV_PRSTAFFEL_TEMPLATE(8, 3, 2025)");
    exec("execute procedure P_GET_LV_PRSTAFFEL_TEMPLATE(8, 3, 2025)");
    EXPECT_EQ(count("T_LAUBENVER_PRSTAFFEL where ID_VE = 8 and ID_VER = 3 and JAHR = 2025"), 2) << "loading replaces";

    // The detailed template carries club 7's conditions, including the name of the first extra
    // insurance. Loading it into club 8 overwrites that club's base premium of 1 with 13.25.
    exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV, NAME_ZV1) values (7, 1, 2024, 13.25, 'Sturm')");
    exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV) values (8, 2, 2024, 1)");
    exec("execute procedure P_SET_LV_D_TEMPLATE(7)");
    exec("execute procedure P_GET_LV_D_TEMPLATE(8, 2)");
    EXPECT_EQ(data.value("B", "select BEITRAG_GRUND_LV as B from T_LAUBENVER_POS where ID_VE = 8").toMoney(), money("13.25"));
    EXPECT_EQ(data.value("N", "select NAME_ZV1 as N from T_LAUBENVER_POS where ID_VE = 8").toString(), "Sturm");
}

// --- Year copies ----------------------------------------------------------------------------------

TEST_F(BillingYearTest, TheClubsYearCopyTouchesThatClubOnlyAndTwiceGivesNoDuplicates)
{
    // Club 8 has both years at different prices, and its snapshots are taken before any copy so
    // they can prove it stays untouched.
    clubYear(7, 701, 71, 2024, "30");
    clubYear(8, 801, 81, 2024, "50");
    clubYear(8, 801, 81, 2025, "55");
    const QString other2024 = snapshot(8, 2024), other2025 = snapshot(8, 2025);

    run([](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); });
    const QString once = snapshot(7, 2025);
    run([](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); });
    // The second copy of 2024 into 2025 must give exactly the first copy's text.
    EXPECT_EQ(snapshot(7, 2025), once) << "a second copy replaces, never doubles";
    EXPECT_EQ(once, snapshot(7, 2024)) << "every kind of the club's data arrived";
    EXPECT_EQ(snapshot(8, 2024), other2024);
    EXPECT_EQ(snapshot(8, 2025), other2025) << "the other club is untouched";
    // The 1010 preset must not be doubled by two copies.
    EXPECT_EQ(count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025"), 1);
}

// A plot let again has the former tenant's switched-off row and the new tenant's active row of
// the same insurance; each way of copying the plot insurances into the next year, run twice.
TEST_F(BillingYearTest, APlotsInsuranceIsCopiedFromItsActiveRowOnceToOne)
{
    // Each entry is one way of copying plot insurance from 2024 into 2025: a single plot, a whole
    // club, or the year step for all clubs.
    const std::vector<std::pair<const char*, std::function<void(db::Transaction&)>>> copies = {
        {"plot", [](db::Transaction& t) { ClonePlotInsurance(t, 701, 2024, 2025); }},
        {"club", [](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); }},
        {"all", [](db::Transaction& t) { RunYearStep(t, YearStep::PlotInsurance, 2024, 2025); }},
    };
    // Both insurance tables are emptied for each way, so every way starts from the same two rows
    // of plot 701.
    for (const auto& [name, copy] : copies) {
        exec("delete from T_PARZ_LAUBENVERS");
        exec("delete from T_LAUBENVER_POS");
        for (int year : {2024, 2025})
            exec("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV) values (7, 1, ?, 20)", {year});
        // The former tenant's row first: its key is the lower one.
        exec("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, AKTIVIERT, VERSNR) values (701, 2024, 1, 'N', 'ALT-1')");
        exec("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, AKTIVIERT, VERSNR) values (701, 2024, 1, 'J', 'NEU-2')");
        // The sum of 2025 base premiums for club 7 is 20 only when exactly one active copy of the
        // 20 base premium is counted.
        const auto clubSum = [&] {
            return data.value("S", "select sum(GRUNDBEITRAG) as S from P_GET_TAB_LV_VE(7, 2025)").toMoney();
        };

        // After one run, plot 701 has a single 2025 row, and it carries the new tenant's number
        // NEU-2.
        run(copy);
        EXPECT_EQ(count("T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2025"), 1) << name;
        EXPECT_EQ(data.value("V", "select VERSNR as V from T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2025 "
                                  "and AKTIVIERT = 'J'")
                      .toString(),
                  QStringLiteral("NEU-2"))
            << name;
        EXPECT_EQ(clubSum(), money("20")) << name;

        run(copy);
        EXPECT_EQ(count("T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2025"), 1) << name << ": second copy";
        EXPECT_EQ(clubSum(), money("20")) << name << ": second copy";
        // The switched-off row of the former tenant is not moved; it stays in 2024.
        EXPECT_EQ(count("T_PARZ_LAUBENVERS where ID_PZ = 701 and JAHR = 2024 and AKTIVIERT = 'N'"), 1)
            << name << ": the switched-off row stays behind in the old year";
    }
}

TEST_F(BillingYearTest, AYearCopyKeepsInvoicedChargesAndReplacesOpenOnes)
{
    clubYear(7, 701, 71, 2024, "30");
    // In 2024 there is the 1010 preset at 30 from clubYear and an open charge of type 2000 at 5.
    data.clubCharge(7, 2024, 2000, "1", "5");
    // In 2025 there is an invoiced 1010 charge at 99 with invoice number "2025-0001", moved to
    // level 'M' to match the preset, and an open 2000 charge at 7.
    const qint64 billed = data.clubCharge(7, 2025, 1010, "1", "99", "2025-0001");
    exec("update T_VE_SOLL set BEZUG = 'M' where ID_SOLL = ?", {billed});
    data.clubCharge(7, 2025, 2000, "1", "7"); // open: takes the old year's values
    run([](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); });
    // The invoiced charge keeps 99, and no second 1010 row is added beside it. The open 2000
    // charge takes the 2024 value of 5.
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_VE_SOLL where ID_SOLL = ?", {billed}).toMoney(), money("99"));
    EXPECT_EQ(count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and ID_KA = 1010"), 1);
    EXPECT_EQ(count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and ID_KA = 2000"), 1);
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and ID_KA = 2000")
                  .toMoney(),
              money("5"));
}

// A club's correction row beside its row of the same cost type comes into the new year as a row
// of its own (before, it overwrote the copy of the first), on both levels and by each way of
// copying; a second copy adds nothing.
TEST_F(BillingYearTest, TheClubsRowsOfOneCostTypeAreCopiedOneToOne)
{
    // For level V and then level M, the test makes a row of 100 at 10 and a correction of -5 at
    // 10, both of cost type 1000.
    for (const char* level : {"V", "M"}) {
        const qint64 row = data.clubCharge(7, 2024, 1000, "100", "10");
        const qint64 correction = data.clubCharge(7, 2024, 1000, "-5", "10");
        exec("update T_VE_SOLL set BEZUG = ? where ID_SOLL in (?, ?)", {QString::fromLatin1(level), row, correction});
        exec("update T_VE_SOLL set TEXT = 'Korrektur' where ID_SOLL = ?", {correction});
    }
    // The same copy is done by the club form, and by the year administration's two steps for club
    // charges and member presets.
    const std::vector<std::pair<const char*, std::function<void(db::Transaction&)>>> copies = {
        {"club form", [](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); }},
        {"year administration",
         [](db::Transaction& t) {
             RunYearStep(t, YearStep::ClubCharges, 2024, 2025);
             RunYearStep(t, YearStep::MemberPresets, 2024, 2025);
         }},
    };
    // A level's 2025 rows of cost type 1000, in key order. Each gives quantity, total (100 × 10 =
    // 1000 and -5 × 10 = -50) and text.
    const auto rows = [&](const char* level) {
        return data.value("L", "select list(BMENGE || ':' || GBETRAG || ':' || TEXT, ',') as L from (select * from T_VE_SOLL "
                               "where ID_VE = 7 and JAHR = 2025 and BEZUG = ? and ID_KA = 1000 order by ID_SOLL)",
                          {QString::fromLatin1(level)})
            .toString();
    };
    for (const auto& [name, copy] : copies) {
        // 2025 is emptied before each way, so the second way is not helped by the rows the first
        // one made.
        exec("delete from T_VE_SOLL where JAHR = 2025");
        // The second run must give the same two rows per level, so a copy replaces and never adds.
        for (int i = 0; i < 2; ++i) {
            run(copy);
            for (const char* level : {"V", "M"})
                EXPECT_EQ(rows(level), QStringLiteral("100.0000:1000.0000:Verbandskosten 1000,-5.0000:-50.0000:Korrektur"))
                    << name << ", level " << level << ", copy " << i + 1;
        }
    }
}

// A member with two charges of one cost type keeps both in the new year (before, the second
// overwrote the copy of the first); copying again adds nothing, and an invoiced charge of the
// new year keeps its values and counts as the first of its cost type.
TEST_F(BillingYearTest, TheMembersChargesOfOneCostTypeAreCopiedOneToOne)
{
    // Member 71 has an invoiced 100 and an open 20 of type 1000, plus 3 × 2 = 6 of type 9200.
    // Member 81 has 40 and 15 of type 1000, and already an invoiced 44 in 2025.
    data.memberCharge(71, 2024, 1000, "1", "100", {}, "2024-0001");
    data.memberCharge(71, 2024, 1000, "1", "20");
    data.memberCharge(71, 2024, 9200, "3", "2", QStringLiteral("W-1"));
    data.memberCharge(81, 2024, 1000, "1", "40");
    data.memberCharge(81, 2024, 1000, "1", "15");
    const qint64 billed = data.memberCharge(81, 2025, 1000, "1", "44", {}, "2025-0001");
    // The copies draw their keys above the rows there already, as in a real database.
    exec("alter sequence G_ID_MG_SOLL restart with 100000");
    const auto amounts = [&](int idMg) {
        return data.value("L", "select list(GBETRAG || ':' || coalesce(RENR, '-'), ',') as L from "
                               "(select * from T_MG_SOLL where ID_MG = ? and JAHR = 2025 order by ID_SOLL)", {idMg})
            .toString();
    };
    // Member 71's copies carry no invoice number. For member 81 the invoiced 44 counts as the
    // first of type 1000, so the 40 is not copied and the 15 is added beside it.
    for (int i = 0; i < 2; ++i) {
        run([](db::Transaction& t) { RunYearStep(t, YearStep::MemberCharges, 2024, 2025); });
        EXPECT_EQ(amounts(71), QStringLiteral("100.0000:-,20.0000:-,6.0000:-")) << "copy " << i + 1;
        EXPECT_EQ(amounts(81), QStringLiteral("44.0000:2025-0001,15.0000:-")) << "copy " << i + 1;
    }
    // After 20 is raised to 25 in 2024, a third copy updates the open 2025 copy in place, while
    // the invoiced 44 stays.
    exec("update T_MG_SOLL set EBETRAG = 25, GBETRAG = 25 where ID_MG = 71 and JAHR = 2024 and EBETRAG = 20");
    run([](db::Transaction& t) { RunYearStep(t, YearStep::MemberCharges, 2024, 2025); });
    EXPECT_EQ(amounts(71), QStringLiteral("100.0000:-,25.0000:-,6.0000:-")) << "the open copy takes the new values";
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_MG_SOLL where ID_SOLL = ?", {billed}).toMoney(), money("44"));
}

TEST_F(BillingYearTest, AFailedYearCopyLeavesTheTargetYearAsItWas)
{
    clubYear(7, 701, 71, 2024, "30");
    // An open 2025 charge already exists, so the target year is not empty before the failing copy.
    data.clubCharge(7, 2025, 2000, "1", "7");
    const QString before = snapshot(7, 2025);
    // The last step fails: everything before it must go back too.
    exec("create exception E_TEST_COPY 'Abbruch'");
    // The trigger fails any insert of a 2025 settings row, and the copy throws Error from that
    // step.
    exec("create trigger T_TEST_COPY for T_ABRVORG_VE before insert as begin if (new.JAHR = 2025) then exception E_TEST_COPY; end");
    EXPECT_THROW(run([](db::Transaction& t) { CopyClubYear(t, 7, 2024, 2025); }), Error);
    // The snapshot must be unchanged, so every table the copy had already written in that run is
    // rolled back.
    EXPECT_EQ(snapshot(7, 2025), before);
    // The open 2000 charge is still there, so 2025 reports data and 2026 reports none.
    EXPECT_TRUE(ClubYearHasData(db(), 7, 2025));
    EXPECT_FALSE(ClubYearHasData(db(), 7, 2026));
}

// "Markierte Positionen in neues Jahr kopieren": each marked row of a cost type comes into the
// chosen year as a row of its own (before, the second one overwrote the copy of the first), in
// the order of the rows whatever the order of marking; copying again adds none. The n-th marked
// row of a key goes onto the n-th row of that key in the year, as the year copy does: an open
// one takes its values, an invoiced one stays. Another club's row and the year itself are left.
TEST_F(BillingYearTest, EachMarkedClubRowGoesIntoTheChosenYearAsARowOfItsOwn)
{
    // Club 7 has a row of 100 at 10 and a correction of -5 at 10 of type 1000, and a 1010 row of 2
    // at 3.5. Club 8 has one row.
    const qint64 row = data.clubCharge(7, 2024, 1000, "100", "10");
    const qint64 correction = data.clubCharge(7, 2024, 1000, "-5", "10");
    const qint64 preset = data.clubCharge(7, 2024, 1010, "2", "3.5");
    const qint64 otherClub = data.clubCharge(8, 2024, 1000, "1", "1");
    exec("update T_VE_SOLL set TEXT = 'Korrektur' where ID_SOLL = ?", {correction});
    // The 1010 row is moved to level 'M' with DA 'J', and both must survive into its copy.
    exec("update T_VE_SOLL set BEZUG = 'M', DA = 'J' where ID_SOLL = ?", {preset});
    // The marking order differs from the key order. It includes club 8's row, and the correction
    // twice.
    const QList<qint64> marked = {preset, correction, otherClub, row, correction};
    // Copies draw keys above the rows made here, as rows added later do.
    exec("alter sequence G_ID_SOLL_VE restart with 100000");
    // All clubs' rows of one year in key order. A copy of club 8's row would show up here.
    const auto rows = [&](int year) {
        return data.value("L", "select list(ID_VE || ':' || BEZUG || ':' || ID_KA || ':' || BMENGE || ':' || GBETRAG || ':' || "
                               "coalesce(RENR, '-') || ':' || DA || ':' || TEXT, ',') as L from "
                               "(select * from T_VE_SOLL where JAHR = ? order by ID_SOLL)",
                          {year})
            .toString();
    };
    const QString correctionCopy = QStringLiteral("7:V:1000:-5.0000:-50.0000:-:N:Korrektur");
    // 2 × 3.5 = 7.0000; the preset keeps level M and DA 'J'.
    const QString presetCopy = QStringLiteral("7:M:1010:2.0000:7.0000:-:J:Verbandskosten 1010");
    // For 2025 the year is empty. For 2026 it holds an invoiced row "R-1" of 3 × 3 = 9, which
    // keeps its values and stands as the first row of type 1000. For 2027 it holds a row that the
    // first marked row's values overwrite.
    const struct {
        int year;
        const char* holds;   // the year's row of cost type 1000 before the copy
        QString firstOf1000; // that row after the copy
    } cases[] = {
        {2025, nullptr, QStringLiteral("7:V:1000:100.0000:1000.0000:-:N:Verbandskosten 1000")},
        {2026, "R-1", QStringLiteral("7:V:1000:3.0000:9.0000:R-1:N:Verbandskosten 1000")},
        {2027, "", QStringLiteral("7:V:1000:100.0000:1000.0000:-:N:Verbandskosten 1000")},
    };
    for (const auto& c : cases) {
        // The held row is made once per year, before the two copies.
        if (c.holds)
            data.clubCharge(7, c.year, 1000, "3", "3", QString::fromLatin1(c.holds));
        for (int i = 0; i < 2; ++i) {
            run([&](db::Transaction& t) { CopyMarkedClubRowsToYear(t, 7, c.year, marked); });
            EXPECT_EQ(rows(c.year), QStringList({c.firstOf1000, correctionCopy, presetCopy}).join(QLatin1Char(',')))
                << c.year << ", copy " << i + 1;
        }
    }
    // Copying into 2024 itself must leave the rows as they were.
    const QString before = rows(2024);
    run([&](db::Transaction& t) { CopyMarkedClubRowsToYear(t, 7, 2024, marked); });
    EXPECT_EQ(rows(2024), before) << "a copy into the rows' own year changes nothing";
}

TEST_F(BillingYearTest, TheFederationsYearCopyTakesPricesSettingsAndConditions)
{
    exec("insert into T_KA_VB (ID_VB, JAHR, ID_KA, BMENGE, EBETRAG, GBETRAG, TEXT) values (1, 2024, 1000, 1, 12.5, 12.5, 'Beitrag')");
    exec("insert into T_ABRVORG_VB (ID_VB, JAHR, MAHNFRIST1) values (1, 2024, 21)");
    exec("insert into T_LAUBENVER_VB (ID_VER, ID_VB) values (5, 1)");
    exec("insert into T_LAUBENVER_POS_VB (ID_VER, ID_VB, JAHR, BEITRAG_GRUND_LV) values (5, 1, 2024, 9)");
    // Two copies check the federation copy for doubling: each table ends with one 2025 row.
    for (int i = 0; i < 2; ++i)
        run([](db::Transaction& t) { CopyFederationYear(t, 1, 2024, 2025); });
    EXPECT_EQ(count("T_KA_VB where JAHR = 2025 and ID_KA = 1000 and EBETRAG = 12.5"), 1);
    EXPECT_EQ(count("T_ABRVORG_VB where JAHR = 2025 and MAHNFRIST1 = 21"), 1);
    EXPECT_EQ(count("T_LAUBENVER_POS_VB where JAHR = 2025 and BEITRAG_GRUND_LV = 9"), 1);
    EXPECT_TRUE(FederationYearHasData(db(), 1, 2025));
}

TEST_F(BillingYearTest, EveryStepOfTheYearAdministrationCopiesOnceAndKeepsInvoicedCharges)
{
    clubYear(7, 701, 71, 2024, "30");
    clubYear(8, 801, 81, 2024, "50");
    // Member 71 has an open 2000 charge at 5 in 2024 and an invoiced 2000 charge at 8 in 2025.
    data.memberCharge(71, 2024, 2000, "1", "5");
    const qint64 billed = data.memberCharge(71, 2025, 2000, "1", "8", {}, "2025-7-1");
    // Club 7 has a level-'V' charge of type 3000. It is the only V row, since clubYear's preset
    // sits on level M, so 2025 must end with exactly one.
    data.clubCharge(7, 2024, 3000, "1", "4");
    // A land register with a rate of 300 for 2024, for the step that copies those rates.
    exec("insert into T_GEMARKUNG (GEMARKUNG) values ('Lindenau')");
    exec("insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, HEBESATZ_A) values ('Lindenau', 2024, 300)");
    exec("insert into T_ABRVORG_VB (ID_VB, JAHR, MAHNFRIST1) values (1, 2024, 21)");
    for (int i = 0; i < 2; ++i) {
        // Every step runs once per round, and the two rounds prove that no step adds duplicates.
        for (int s = 0; s < YearStepCount; ++s)
            run([&](db::Transaction& t) { RunYearStep(t, YearStep(s), 2024, 2025); });
    }
    EXPECT_EQ(snapshot(7, 2025), snapshot(7, 2024));
    EXPECT_EQ(snapshot(8, 2025), snapshot(8, 2024));
    EXPECT_EQ(count("T_VE_SOLL where JAHR = 2025 and BEZUG = 'V'"), 1);
    // The invoiced charge stands as the first of type 2000, so the open 2024 charge gets no copy
    // beside it.
    EXPECT_EQ(count("T_MG_SOLL where ID_MG = 71 and JAHR = 2025 and ID_KA = 2000"), 1) << "the invoiced one only";
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_MG_SOLL where ID_SOLL = ?", {billed}).toMoney(), money("8"));
    EXPECT_EQ(count("T_GEMARKUNG_SATZ where JAHR = 2025 and HEBESATZ_A = 300"), 1);
    EXPECT_EQ(count("T_ABRVORG_VB where JAHR = 2025"), 1);
    for (int s = 0; s < YearStepCount; ++s) {
        // This test creates no federation insurance, so that step has nothing to show in 2025.
        if (YearStep(s) != YearStep::FederationInsurance) {
            EXPECT_TRUE(YearStepHasData(db(), YearStep(s), 2025)) << s;
        }
        // No step writes into 2026.
        EXPECT_FALSE(YearStepHasData(db(), YearStep(s), 2026)) << s;
    }
}

} // namespace
} // namespace qel
