// The master sheets of club, federation and lessor and the officials' sheet on the seeded
// database: figures with their fallbacks, the board positions, the parcels, the totals.

#include "ListTestSupport.h"

#include "reports/MasterSheets.h"
#include "reports/ReportDefinition.h"

using namespace qel;
using namespace qel::test;

namespace {

class MasterSheets : public ListPrintTest {
protected:
    QString memo(const char* name)
    {
        const reports::ObjectDef* object = module().frxReport().findObject(QString::fromLatin1(name));
        return object ? object->text : QStringLiteral("<fehlt>");
    }

    void clubCharge(int club, const char* level, int ka, const char* quantity)
    {
        exec(QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) "
                            "values (?, ?, ?, ?, ?, 'Menge', ?, 0, 0)"),
             {++m_charge, club, Year, QString::fromLatin1(level), ka, *Money::parse(QString::fromLatin1(quantity))});
    }
};

} // namespace

TEST_F(MasterSheets, ClubSheetFiguresFallBackToCounts)
{
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_STAMMBLATT_VE"));
    // Without target charges: the active, passive, honorary members and garden partners that
    // are not archived (a NULL mark is not archived), the newspapers of the year.
    EXPECT_EQ(memo("mAnzAKTIV"), QStringLiteral("3"));
    EXPECT_EQ(memo("mAnzPassiv"), QStringLiteral("1"));
    EXPECT_EQ(memo("mAnzEHRE"), QStringLiteral("1"));
    EXPECT_EQ(memo("mAnzGP"), QStringLiteral("1"));
    EXPECT_EQ(memo("mAnzZeitungen"), QStringLiteral("149"));
    EXPECT_EQ(memo("mAnzUV"), QStringLiteral("0"));
    EXPECT_EQ(memo("mAnzHV"), QStringLiteral("0"));
    // The club edition counts: its presets for its members hold a quantity per member, and the
    // presets towards the federation are not its figures.
    clubCharge(1, "M", 1010, "12");
    clubCharge(1, "M", 2000, "6.6");
    clubCharge(1, "V", 2200, "9");
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_EQ(memo("mAnzAKTIV"), QStringLiteral("3"));
    EXPECT_EQ(memo("mAnzUV"), QStringLiteral("0"));
    EXPECT_EQ(memo("mAnzHV"), QStringLiteral("0"));
    // The federation edition reads the club's charges towards the federation.
    state().vVerband = true;
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_STAMMBLATT_VB"));
    EXPECT_EQ(memo("mAnzHV"), QStringLiteral("9"));
    EXPECT_EQ(memo("mAnzAKTIV"), QStringLiteral("3"));
    EXPECT_EQ(memo("mAnzUV"), QStringLiteral("0")) << "no fallback in the federation edition";
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(MasterSheets, ClubEditionCountsItsMembersWhereThePresetsHoldOnePerMember)
{
    const char* memos[] = {"mAnzAKTIV", "mAnzPassiv", "mAnzEHRE", "mAnzGP", "mAnzZeitungen", "mAnzLV", "mAnzGSA", "mAnzGSB"};
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    QStringList counted;
    for (const char* name : memos)
        counted << memo(name);
    // 37 active members, as the club in question has; the presets hold 1,0000 per member.
    for (int id = 108; id < 108 + 34; ++id)
        member(id, 1, id, "Neu", "Mitglied", "A", QStringLiteral("N"));
    for (int ka : {1010, 1110, 1210, 2000, 2200, 2510, 4000, 4100, 6100})
        clubCharge(1, "M", ka, "1");
    // Accident insurance charged to two members of the year (one of them twice), to an archived
    // member, to a member of another club and in another year; liability insurance to one.
    charge(101, 2000, "5");
    charge(101, 2000, "5");
    charge(103, 2000, "5");
    charge(105, 2000, "5");
    charge(201, 2000, "5");
    charge(104, 2000, "5", Year - 1);
    charge(104, 2200, "4");
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_EQ(module().reportname, QStringLiteral("VE_STAMMBLATT_VE"));
    counted[0] = QStringLiteral("37");
    for (size_t i = 0; i < std::size(memos); ++i)
        EXPECT_EQ(memo(memos[i]), counted[qsizetype(i)]) << memos[i];
    EXPECT_EQ(memo("mAnzUV"), QStringLiteral("2"));
    EXPECT_EQ(memo("mAnzHV"), QStringLiteral("1"));
}

TEST_F(MasterSheets, ClubSheetBoardAndParcels)
{
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    // Position 1: the later of two entries. Position 2: none, the definition's text stays.
    // Position 3: by the function text, the auditor left out.
    EXPECT_EQ(memo("mV1"), QStringLiteral("1. Vorsitzende"));
    EXPECT_EQ(memo("m1VName"), QStringLiteral("Dora Dietrich"));
    EXPECT_EQ(memo("m1VAdresse"), QStringLiteral("Gartenweg 1"));
    EXPECT_EQ(memo("m1VOrt"), QStringLiteral("04109 Leipzig"));
    EXPECT_EQ(memo("m1VTelP"), QStringLiteral("0341 1"));
    EXPECT_EQ(memo("m1VBem"), QStringLiteral("gewählt 2021"));
    EXPECT_EQ(memo("mV2"), QStringLiteral("2. Vorsitzende(r)"));
    EXPECT_EQ(memo("m2VName"), QString());
    EXPECT_EQ(memo("mV3"), QStringLiteral("Kassiererin"));
    EXPECT_EQ(memo("m3VName"), QStringLiteral("Clara Conrad"));
    EXPECT_EQ(rows(QStringLiteral("select GEMARKUNG, FLURSTUECK, BEGINN, FPACHT, NAME_1 from TEMP")),
              QStringList({QStringLiteral("Gohlis|2||0,78|Stadt Leipzig"), QStringLiteral("Lindenau|12/3|01.01.2020|1250|Stadt Leipzig"),
                           QStringLiteral("Lindenau|14||2000|Stadt Leipzig")}));
    // The contract date of the parcel form fills "seit" where no lease period is open; an open
    // period's start stays first.
    exec(QStringLiteral("update T_FLURST set PACHTDATUM = '2019-04-01' where ID_VE = 1"));
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 1));
    EXPECT_EQ(rows(QStringLiteral("select GEMARKUNG, FLURSTUECK, BEGINN from TEMP")),
              QStringList({QStringLiteral("Gohlis|2|01.04.2019"), QStringLiteral("Lindenau|12/3|01.01.2020"),
                           QStringLiteral("Lindenau|14|01.04.2019")}));
    // A club without parcels: one row with the club and empty parcel columns.
    ASSERT_TRUE(Print_Stammblatt_VE(module(), 3));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN, GEMARKUNG from TEMP")), QStringList{QStringLiteral("KGV Ruhe|")});
}

TEST_F(MasterSheets, FederationSheetTotalsOverAllClubs)
{
    clubCharge(1, "V", 1010, "100");
    clubCharge(2, "V", 1010, "1500");
    clubCharge(1, "V", 2500, "3");
    clubCharge(2, "V", 2510, "4");
    clubCharge(1, "M", 2510, "50"); // a preset for the members: not reported
    ASSERT_TRUE(Print_Stammblatt_VB(module()));
    EXPECT_EQ(memo("mAnzVereine"), QStringLiteral("3"));
    EXPECT_EQ(memo("mAnzParzellen"), QStringLiteral("1.030"));
    EXPECT_EQ(memo("mLeerParzellen"), QStringLiteral("1.005"));
    EXPECT_EQ(memo("mAnzGartenheime"), QStringLiteral("3"));
    EXPECT_EQ(memo("mGesFlLtVerein"), QStringLiteral("81.000,5"));
    EXPECT_EQ(memo("mParzFlaeche"), QStringLiteral("68.900,3"));
    EXPECT_EQ(memo("mSonstFl"), QStringLiteral("12.100,3"));
    EXPECT_EQ(memo("mAnzAKTIVe"), QStringLiteral("1.600"));
    EXPECT_EQ(memo("mAnzLaubenvers"), QStringLiteral("7"));
    EXPECT_EQ(memo("mAnzUnfallMG"), QStringLiteral("0"));
    EXPECT_EQ(memo("mJahr"), QStringLiteral("2025"));
    EXPECT_EQ(rows(QStringLiteral("select VNR, GEMARKUNG from TEMP1")),
              QStringList({QStringLiteral("00011|Gohlis"), QStringLiteral("00011|Lindenau"), QStringLiteral("00011|Lindenau"),
                           QStringLiteral("00012|"), QStringLiteral("00013|")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TEMP")), QStringList{QStringLiteral("3")});
    // Without any land parcel the federation row still prints.
    exec(QStringLiteral("update T_PARZ set ID_FL = null"));
    exec(QStringLiteral("delete from T_FLURST_PACHT"));
    exec(QStringLiteral("delete from T_FLURST"));
    ASSERT_TRUE(Print_Stammblatt_VB(module()));
    EXPECT_EQ(rows(QStringLiteral("select VERBAND from TEMP")), QStringList{QStringLiteral("Stadtverband Leipzig")});
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Stadtverband Leipzig")));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(MasterSheets, LessorSheetCountsTheClubsOfItsParcels)
{
    ASSERT_TRUE(Print_Stammblatt_VP(module(), 1));
    EXPECT_EQ(memo("mAnzVereine"), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TEMP")), QStringList{QStringLiteral("3")});
    ASSERT_TRUE(Print_Stammblatt_VP(module(), 2)); // no parcels: no club
    EXPECT_EQ(memo("mAnzVereine"), QStringLiteral("0"));
}

TEST_F(MasterSheets, FunctionTableOncePerMemberAndFunction)
{
    Create_Funktionstabelle_VE(module(), 1);
    EXPECT_EQ(rows(QStringLiteral("select VNR, FUNKTION, NAME from TEMP")),
              QStringList({QStringLiteral("00011|1. Vorsitzende|Dietrich"), QStringLiteral("00011|Fachberater|Anders"),
                           QStringLiteral("00011|Kassiererin|Conrad")}));
    Create_Funktionstabelle_VE(module(), 0);
    EXPECT_EQ(rows(QStringLiteral("select VNR, FUNKTION from TEMP")),
              QStringList({QStringLiteral("00011|1. Vorsitzende"), QStringLiteral("00011|Fachberater"),
                           QStringLiteral("00011|Kassiererin"), QStringLiteral("00012|2. Vorsitzender")}));
    EXPECT_TRUE(prompter().messages().isEmpty());
    // Nothing marked for the sheet: the warning, and the empty sheet prints all the same.
    ASSERT_TRUE(Print_Fkt_Stammblatt_VE(module(), 3));
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().lastMessage().text.startsWith(QStringLiteral("Nichts gefunden.\nEvtl. bei Stammdaten-Funktionen")));
    ASSERT_TRUE(Print_Fkt_Stammblatt_VE(module(), 1));
    EXPECT_TRUE(shown.back().pageText(0).contains(QStringLiteral("Kassiererin")));
}
