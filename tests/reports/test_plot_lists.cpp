// The plot lists on the seeded database: grouped by land parcel, free plots with ID_MG 0 or
// NULL (never of class V) with their contact and the end of their last lease, gas connections.

#include "ParcelListTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/PlotLists.h"

using namespace qel;
using namespace qel::test;

namespace {

class PlotLists : public ParcelListTest {};

} // namespace

TEST_F(PlotLists, PlotsGroupedByParcelAndOrderedWithin)
{
    state().pID_VE = 1;
    ASSERT_TRUE(Print_ParzellenListe(module(), QString(), QString()));
    EXPECT_EQ(rows(QStringLiteral("select ID_FL, GARTEN from TEMP")),
              QStringList({QStringLiteral("1|7"), QStringLiteral("1|12"), QStringLiteral("1|20"), QStringLiteral("3|A1"),
                           QStringLiteral("4|5"), QStringLiteral("11|30"), QStringLiteral("11|99")}));
    ASSERT_TRUE(Print_ParzellenListe(module(), QStringLiteral("NAME,VORNAME"), QString()));
    EXPECT_EQ(rows(QStringLiteral("select ID_FL, NAME from TEMP")).first(), QStringLiteral("1|"));
    EXPECT_THROW(Print_ParzellenListe(module(), QStringLiteral("GARTEN; drop table T_PARZ"), QString()), Error);
    EXPECT_THROW(Print_Parzellenbelegung(module(), QStringLiteral("X")), Error);
    ASSERT_TRUE(Print_Parzellenbelegung(module(), QStringLiteral("B")));
    // A free plot gives a row with empty member columns.
    EXPECT_TRUE(rows(QStringLiteral("select GARTEN, NAME from TEMP")).contains(QStringLiteral("20|")));
}

TEST_F(PlotLists, FreePlotsWithTheirContact)
{
    ASSERT_TRUE(Print_FreieParzellen_List(module(), QString()));
    EXPECT_EQ(module().reportname, QStringLiteral("PARZELLEN_FREI_LISTE"));
    EXPECT_EQ(rows(QStringLiteral("select VNR, GARTEN, NAME from TEMP")),
              QStringList({QStringLiteral("00011|20|Dietrich"), QStringLiteral("00011|30|Dietrich"), QStringLiteral("00012|2|"),
                           QStringLiteral("00099|1|")}));
    // SEIT: the end of the last lease; a plot never leased has none.
    ASSERT_TRUE(Print_FreieParzellen_List(module(), QStringLiteral("D")));
    EXPECT_EQ(module().reportname, QStringLiteral("PARZELLEN_FREI_LISTE_D"));
    EXPECT_EQ(rows(QStringLiteral("select VNR, GARTEN, SEIT from TEMP")),
              QStringList({QStringLiteral("00011|30|"), QStringLiteral("00011|20|31.10.2023"), QStringLiteral("00012|2|"),
                           QStringLiteral("00099|1|")}));
    // The contact of the detail list is the active "1. Vorsitzender" (club 1 has a "1. Vorsitzende").
    state().pID_VE = 2;
    ASSERT_TRUE(Print_FreieParzellen(module()));
    EXPECT_EQ(rows(QStringLiteral("select GARTEN, NAME from TEMP")), QStringList{QStringLiteral("2|Ilse")});
    state().pID_VE = 1;
    ASSERT_TRUE(Print_FreieParzellen(module()));
    EXPECT_EQ(rows(QStringLiteral("select GARTEN, NAME from TEMP")), QStringList({QStringLiteral("20|"), QStringLiteral("30|")}));
}

TEST_F(PlotLists, GasConnectionsOverAllClubs)
{
    ASSERT_TRUE(Print_Propanliste(module()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, GARTEN, PROPAN from TEMP")),
              QStringList({QStringLiteral("00011|12|J"), QStringLiteral("00012|1|J")}));
}
