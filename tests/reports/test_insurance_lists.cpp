// The insurance lists on the seeded database: the accident insurance counted once per member
// (recognised by ID_MG, not by a member number that repeats), members with accident insurance
// only, and the members' insurances from the flags and from the charges.

#include "ParcelListTestSupport.h"

#include "reports/InsuranceLists.h"

using namespace qel;
using namespace qel::test;

namespace {

class InsuranceLists : public ParcelListTest {};

} // namespace

TEST_F(InsuranceLists, AccidentInsuranceOnTheMembersFirstRowOnly)
{
    struct Case {
        bool (*print)(TQELR&, const QString&, const QString&);
        const char* typ;
        const char* quelle;
        int club;
        const char* report;
        const char* columns;
        QStringList expected;
    };
    const char* member = "MNR, GARTEN, ANZ_MG_UNFALL, PREIS_MG_UNFALL, GESBEITRAG";
    const char* simple = "MNR, GARTEN, ANZ_MG_UNFALL, PREIS_MG_UNFALL, BEITRAG";
    // Anders has two insured plots and one accident insurance; Berger and Ilse have accident
    // insurance only (both member number 2, in two clubs); Conrad has neither.
    const std::vector<Case> cases = {
        {Print_LaubenUnfallVersListe, "", "S", -1, "LV_UV", member,
         {"1|7|1|4,5|14,5", "1|12|0|0|10", "2||1|4,5|4,5", "2||1|4,5|4,5"}},
        {Print_LaubenUnfallVersListe, "", "M", -1, "LV_UV", member,
         {"1|7|1|4,5|14,5", "1|12|0|0|10", "2||1|4,5|4,5", "2||1|5|5"}},
        {Print_LaubenUnfallVersListe, "", "S", 1, "LV_UV", member, {"1|7|1|4,5|14,5", "1|12|0|0|10", "2||1|4,5|4,5"}},
        {Print_LaubenUnfallVersListe, "V", "S", 1, "LV_UV_VE", "VNR, GRUNDBEITRAG, UNFALL, GESBEITRAG",
         {"00011|20|9|29", "00012|0|4,5|4,5"}},
        {Print_LaubenUnfallVersListe_E, "", "S", -1, "LV_UV_E", simple,
         {"1|7|1|4,5|16,5", "1|12|0|0|12", "2||1|4,5|4,5", "2||1|4,5|4,5"}},
        {Print_LaubenUnfallVersListe_E, "V", "M", -1, "LV_UV_VE_E", "VNR, VSSUMME, UNFALL, BEITRAG",
         {"00011|10000|9|33", "00012|0|5|5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.quelle + " " + std::to_string(c.club));
        state().pID_VE = c.club;
        ASSERT_TRUE(c.print(module(), QString::fromLatin1(c.typ), QString::fromLatin1(c.quelle)));
        EXPECT_EQ(module().reportname, QString::fromLatin1(c.report));
        EXPECT_EQ(rows(QStringLiteral("select %1 from TEMP").arg(QLatin1String(c.columns))), c.expected);
    }
    EXPECT_TRUE(shown.back().pageText(0).contains(QString::number(Year)));
}

// The member's first row is that of the first plot in the order of plot numbers: a plot
// number without leading digits (A7) comes after 12, so 12 carries the accident insurance.
TEST_F(InsuranceLists, AccidentInsuranceOnTheFirstPlotInPlotNumberOrder)
{
    exec(QStringLiteral("update T_PARZ set GARTEN = 'A7' where ID_PZ = 1001"));
    state().pID_VE = 1;
    ASSERT_TRUE(Print_LaubenUnfallVersListe(module(), QString(), QStringLiteral("S")));
    EXPECT_EQ(rows(QStringLiteral("select MNR, GARTEN, ANZ_MG_UNFALL, PREIS_MG_UNFALL, GESBEITRAG from TEMP where MNR = 1")),
              QStringList({QStringLiteral("1|12|1|4,5|14,5"), QStringLiteral("1|A7|0|0|10")}));
}

TEST_F(InsuranceLists, GardenHouseListOfTheClubOrOfAllClubs)
{
    ASSERT_TRUE(Print_LaubenVersListe(module(), QString(), QStringLiteral("VE_LV_DZ")));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_LV_DZ"));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN, GARTEN, GESBEITRAG from TEMP")),
              QStringList({QStringLiteral("KGV Am Wald|7|10"), QStringLiteral("KGV Am Wald|12|10")}));
    state().pID_VE = 1;
    ASSERT_TRUE(Print_LaubenVersListe(module(), QStringLiteral("E"), QStringLiteral("VE_LV_D")));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_LV_E"));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN, GARTEN, VSUMME, BEITRAG from TEMP")),
              QStringList({QStringLiteral("KGV Am Wald|7|5000|12"), QStringLiteral("KGV Am Wald|12|5000|12")}));
    state().pID_VE = 2;
    ASSERT_TRUE(Print_LaubenVersListe(module(), QString(), QStringLiteral("VE_LV_D")));
    EXPECT_TRUE(rows(QStringLiteral("select GARTEN from TEMP")).isEmpty());
}

TEST_F(InsuranceLists, MemberInsurancesFromFlagsAndFromCharges)
{
    // The archived member with the accident flag is left out; Dietrich has liability only.
    ASSERT_TRUE(Print_MitgliederVersicherungenStamm(module()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, NAME, UVGES, HVGES, RVGES, GBEITRAG from TEMP")),
              QStringList({QStringLiteral("00011|Anders|4,5|0|0|4,5"), QStringLiteral("00011|Berger|4,5|0|0|4,5"),
                           QStringLiteral("00011|Dietrich|0|6|0|6"), QStringLiteral("00012|Ilse|5|0|0|5")}));
    ASSERT_TRUE(Print_MitgliederVersicherungenSollSt(module()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, NAME, UNFALLVERS, UVGES, HAFTPFLICHTVERS, HVGES, GBEITRAG from TEMP")),
              QStringList({QStringLiteral("00011|Anders|1|4,5|0|0|4,5"), QStringLiteral("00011|Berger|1|4,5|0|0|4,5"),
                           QStringLiteral("00011|Dietrich|0|0|1|6|6"), QStringLiteral("00012|Ilse|1|4,5|0|0|4,5")}));
    state().pID_VE = 2;
    ASSERT_TRUE(Print_MitgliederVersicherungenStamm(module()));
    EXPECT_EQ(rows(QStringLiteral("select NAME from TEMP")), QStringList{QStringLiteral("Ilse")});
}
