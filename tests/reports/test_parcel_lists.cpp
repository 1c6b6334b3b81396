// The land-parcel, lessor, property-tax and vacancy lists on the seeded database: leases per
// parcel rounded to cents and summed as shown, the class picker, the vacancy of each club.

#include "ParcelListTestSupport.h"

#include "reports/ListPrint.h"
#include "reports/ParcelLists.h"

using namespace qel;
using namespace qel::test;

namespace {

class ParcelLists : public ParcelListTest {};

ClassChooser classes(std::optional<QStringList> chosen)
{
    return [chosen] { return chosen; };
}

} // namespace

TEST_F(ParcelLists, LeasePerClubIsTheSumOfTheRoundedParcelLeases)
{
    ASSERT_TRUE(Print_Flurst_pro_Verein(module()));
    // Club 1: 1250 + 2000 + 0.78 + 100; club 2: 123 m² at 0.3333 = 41.00 and 0.5 m² at 0.25 = 0.13.
    EXPECT_EQ(rows(QStringLiteral("select VNR, ANZ, FLAECHE, PACHT from TEMP")),
              QStringList({QStringLiteral("00011|4|7300|3350,78"), QStringLiteral("00012|2|123,5|41,13")}));
    state().pID_VE = 2;
    ASSERT_TRUE(Print_Flurst_pro_Verein(module()));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")), QStringList{QStringLiteral("00012")});
}

TEST_F(ParcelLists, ClassesChosenOrAllWhenThePickerIsCancelled)
{
    struct Case {
        const char* type;
        std::optional<QStringList> chosen;
        int club;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"A", std::nullopt, -1, {"|00011|7100|3250,78", "A|00012|123|41", "B|00011|200|100", "a|00012|0,5|0,13"}},
        {"A", QStringList(), -1, {"|00011|7100|3250,78", "A|00012|123|41", "B|00011|200|100", "a|00012|0,5|0,13"}},
        // Classes are compared upper-cased: "a" chooses "A" and "a".
        {"1", QStringList({"a", "B"}), -1, {"A|00012|123|41", "B|00011|200|100", "a|00012|0,5|0,13"}},
        {"1", QStringList({"a", "B"}), 2, {"A|00012|123|41", "a|00012|0,5|0,13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        state().pID_VE = c.club;
        ASSERT_TRUE(Print_Flurst_pro_Klasse(module(), QString::fromLatin1(c.type), classes(c.chosen)));
        EXPECT_EQ(module().reportname, QString::fromLatin1(QLatin1String(c.type) == QLatin1String("1") ? "FLURST_PRO_KLASSE_E"
                                                                                                        : "FLURST_PRO_KLASSE"));
        EXPECT_EQ(rows(QStringLiteral("select KLASSE, VNR, FLAECHE, PACHT from TEMP")), c.expected);
    }
}

TEST_F(ParcelLists, ParcelsLessorsAndAreasPerClass)
{
    ASSERT_TRUE(Print_Flurstuecke(module(), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, FLURSTUECK, NAME from TEMP where ID_VE = 2")),
              QStringList({QStringLiteral("00012|77|Gut Elbwiese"), QStringLiteral("00012|79|Gut Elbwiese")}));
    ASSERT_TRUE(Print_Klassenfl(module()));
    EXPECT_EQ(rows(QStringLiteral("select KLASSE, FLAECHE from TEMPGES")),
              QStringList({QStringLiteral("|7100"), QStringLiteral("A|123"), QStringLiteral("B|200"), QStringLiteral("a|0,5")}));
    ASSERT_TRUE(Print_Verpaechter(module(), QString()));
    // One row per lessor and parcel; a lessor without parcels stays with empty club columns.
    EXPECT_EQ(rows(QStringLiteral("select VPNR, VNR, FLURSTUECK from TEMP where VPNR in ('8', '9')")),
              QStringList({QStringLiteral("9|00011|78"), QStringLiteral("9|00012|77"), QStringLiteral("9|00012|79"),
                           QStringLiteral("8||")}));
    ASSERT_TRUE(Print_Pachtzinsueberweisung_1(module()));
    EXPECT_EQ(rows(QStringLiteral("select ID_VE, ID_VP, FLURSTUECK, BETRAG from TEMP")),
              QStringList({QStringLiteral("1|1|12/3|1250"), QStringLiteral("1|1|14|2000"), QStringLiteral("1|1|2|0,78"),
                           QStringLiteral("1|3|78|100"), QStringLiteral("2|3|77|41"), QStringLiteral("2|3|79|0,13")}));
    // One transfer form per club and lessor.
    EXPECT_EQ(shown.back().pageCount(), 3);
}

TEST_F(ParcelLists, PropertyTaxOfTheClubOrOfAllClubs)
{
    exec(QStringLiteral("update T_PARZ set GSA = 12.3456, GSB = 2 where ID_PZ = 1001"));
    exec(QStringLiteral("update T_PARZ set GSA = 5, GSB = 7.5 where ID_PZ = 2001"));
    struct Case {
        bool (*print)(TQELR&);
        const char* report;
        QStringList all;
        QStringList club2;
    };
    const Case cases[] = {
        {Print_GSA, "VE_GRUNDSTEUER_A", {"00011|7|12,3456", "00012|1|5"}, {"00012|1|5", "00012|2|0"}},
        {Print_GSB, "VE_GRUNDSTEUER_B", {"00011|7|2", "00012|1|7,5"}, {"00012|1|7,5", "00012|2|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        state().pID_VE = -1;
        ASSERT_TRUE(c.print(module()));
        EXPECT_EQ(module().reportname, QString::fromLatin1(c.report));
        EXPECT_EQ(rows(QStringLiteral("select VNR, GARTEN, GSX from TEMP where GSX <> 0")), c.all);
        // Physical plots only: club 1 has six (class V left out), club 3 one, the collecting club one.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from TEMP")), QStringList{QStringLiteral("10")});
        state().pID_VE = 2;
        ASSERT_TRUE(c.print(module()));
        EXPECT_EQ(rows(QStringLiteral("select VNR, GARTEN, GSX from TEMP")), c.club2);
    }
}

TEST_F(ParcelLists, VacancyCountsPhysicalPlotsFreeAndCleared)
{
    ASSERT_TRUE(Print_Leerstand(module(), QString()));
    // Club 1: six physical plots (a plot without class counts), free with ID_MG NULL and 0, one
    // of them cleared; club 3 has no free plot: LEER empty, BERAEUMT 0; the collecting club of
    // members without club is not listed.
    EXPECT_EQ(rows(QStringLiteral("select VNR, ANZ, LEER, BERAEUMT from TEMP")),
              QStringList({QStringLiteral("00011|6|2|1"), QStringLiteral("00012|2|1|0"), QStringLiteral("00013|1||0")}));
    FieldDefs fields{ListField(QStringLiteral("ID_VE"), Value::Type::Int), ListField(QStringLiteral("POS_INT"), Value::Type::Int)};
    m_context.tempTables().createTable(QStringLiteral("TEMP_FI"), fields);
    m_context.tempTables().insertRows(QStringLiteral("TEMP_FI"), {{qint64(3), qint64(1)}});
    ASSERT_TRUE(Print_Leerstand(module(), QStringLiteral("TEMP_FI")));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")), QStringList{QStringLiteral("00013")});
}
