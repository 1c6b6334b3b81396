// The lists of clubs and officials on the seeded database: what each leaves in TEMP, the
// chairs, the birthdays once per member, the sort codes the callers pass and nothing else.

#include "ListTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/ClubLists.h"
#include "reports/ListPrint.h"

using namespace qel;
using namespace qel::test;

namespace {

// Adds nothing to ListPrintTest; the tests use its seeded database and helpers, where rows gives
// each result row as its columns joined by "|".
class ClubLists : public ListPrintTest {};

} // namespace

TEST_F(ClubLists, ClubListShowsEachClubWithItsActiveFirstChair)
{
    // TEMP holds only the latest print's rows, as the changing expectations after each call show.
    ASSERT_TRUE(Print_Vereinsliste(module(), QStringLiteral("S"), QString(), QString()));
    // Club 1's first chair of position 1 is active; club 2 has a second chair only, club 3 an inactive one.
    EXPECT_EQ(rows(QStringLiteral("select VNR, NAME, VORNAME from TEMP")),
              QStringList({QStringLiteral("00011|Dietrich|Dora"), QStringLiteral("00012||"), QStringLiteral("00013||")}));
    // With B, the third argument splits the clubs: V keeps 00012 and A keeps 00011 and 00013,
    // together the three of the S run.
    ASSERT_TRUE(Print_Vereinsliste(module(), QStringLiteral("B"), QStringLiteral("V"), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")), QStringList{QStringLiteral("00012")});
    ASSERT_TRUE(Print_Vereinsliste(module(), QStringLiteral("B"), QStringLiteral("A"), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")), QStringList({QStringLiteral("00011"), QStringLiteral("00013")}));
    // Three successful prints, three entries in shown.
    ASSERT_EQ(shown.size(), 3u);
}

TEST_F(ClubLists, ChairsAreActiveEntriesOfTheirPositions)
{
    // Position 1 yields club 1's first chair only.
    ASSERT_TRUE(Print_Vereinsvorsitzende(module(), QStringLiteral("1"), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, FUNKTION, NAME from TEMP")),
              QStringList{QStringLiteral("00011|1. Vorsitzende|Dietrich")});
    // An empty position returns both chairs, still without club 3's inactive one.
    ASSERT_TRUE(Print_Vereinsvorsitzende(module(), QString(), QString()));
    EXPECT_EQ(rows(QStringLiteral("select VNR, FUNKTION, NAME from TEMP")),
              QStringList({QStringLiteral("00011|1. Vorsitzende|Dietrich"), QStringLiteral("00012|2. Vorsitzender|Hahn")}));
}

TEST_F(ClubLists, MembersAndPlotsPerClubAndTheSelectionTable)
{
    ASSERT_TRUE(Print_Vereine_Mitgl_Parz(module(), QString()));
    // Club 1: six members that are not archived (a NULL mark is not archived), five plots.
    EXPECT_EQ(rows(QStringLiteral("select VNR, ANZ_MG, ANZ_PZ from TEMP")),
              QStringList({QStringLiteral("00011|6|5"), QStringLiteral("00012|2|1"), QStringLiteral("00013|1|0")}));
    // The selection table lists club 3 at POS_INT 1 and club 1 at 2; the output follows that order
    // and leaves club 2 out.
    FieldDefs fields{ListField(QStringLiteral("ID_VE"), Value::Type::Int), ListField(QStringLiteral("POS_INT"), Value::Type::Int)};
    m_context.tempTables().createTable(QStringLiteral("TEMP_SEL"), fields);
    m_context.tempTables().insertRows(QStringLiteral("TEMP_SEL"), {{qint64(3), qint64(1)}, {qint64(1), qint64(2)}});
    ASSERT_TRUE(Print_Vereine_Mitgl_Parz(module(), QStringLiteral("TEMP_SEL")));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")), QStringList({QStringLiteral("00013"), QStringLiteral("00011")}));
}

TEST_F(ClubLists, MunicipalitiesAndAttendanceOfClubs)
{
    // DS returns the clubs in descending VNR order, 00013 first.
    ASSERT_TRUE(Print_Vereine_SteuerGM(module(), QStringLiteral("DS")));
    EXPECT_EQ(rows(QStringLiteral("select VNR from TEMP")),
              QStringList({QStringLiteral("00013"), QStringLiteral("00012"), QStringLiteral("00011")}));
    ASSERT_TRUE(Print_Vereine_SteuerGM(module(), QStringLiteral("V")));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN from TEMP")).first(), QStringLiteral("KGV Am Wald"));

    // The text the prompter returns becomes the start of the first page.
    prompter().expectText(QStringLiteral("Versammlung am 1. März"));
    // With 0 and 2 and no sort all three clubs appear by name; with 2 and 1, sorted by VNR, only
    // KGV Elbe remains.
    ASSERT_TRUE(Print_Anwesenheit_VE(module(), 0, 2, QString()));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN from TEMP")),
              QStringList({QStringLiteral("KGV Am Wald"), QStringLiteral("KGV Elbe"), QStringLiteral("KGV Ruhe")}));
    EXPECT_TRUE(shown.back().pageText(0).startsWith(QStringLiteral("Versammlung am 1. März"))) << shown.back().pageText(0).toStdString();
    prompter().expectText(std::nullopt); // cancelled: the default title
    ASSERT_TRUE(Print_Anwesenheit_VE(module(), 2, 1, QStringLiteral("VNR")));
    EXPECT_EQ(rows(QStringLiteral("select VEREIN from TEMP")), QStringList{QStringLiteral("KGV Elbe")});
    EXPECT_TRUE(shown.back().pageText(0).startsWith(QStringLiteral("Anwesenheitsliste zur Versammlung vom ........")));
}

TEST_F(ClubLists, OfficialsAndSpecialFunctions)
{
    ASSERT_TRUE(Print_Vereinsfunktionaere(module(), QStringLiteral("W")));
    EXPECT_EQ(rows(QStringLiteral("select VNR, FUNKTION, NAME, KREISVORSTND from TEMP")),
              QStringList({QStringLiteral("00011|1. Vorsitzende|Dietrich|N"), QStringLiteral("00011|Kassenprüfer|Berger|N"),
                           QStringLiteral("00011|Kassiererin|Conrad|N"), QStringLiteral("00012|2. Vorsitzender|Hahn|N")}));
    // Mode "A" adds the other functions not marked inactive (an empty mark counts as active).
    state().pID_VE = 1;
    // Setting pID_VE to 1 just before limits mode A to club 1, so Hahn of club 2 is gone.
    ASSERT_TRUE(Print_Vereinsfunktionaere(module(), QStringLiteral("A")));
    EXPECT_EQ(rows(QStringLiteral("select FUNKTION, NAME, KREISVORSTND from TEMP")),
              QStringList({QStringLiteral("1. Vorsitzende|Dietrich|N"), QStringLiteral("Fachberater|Anders|J"),
                           QStringLiteral("Kassenprüfer|Berger|N"), QStringLiteral("Kassiererin|Conrad|N"),
                           QStringLiteral("Wasserwart|Berger|N")}));
    // Only the first chair and the Fachberater come back here.
    ASSERT_TRUE(Print_Sonderfunktionen(module()));
    EXPECT_EQ(rows(QStringLiteral("select FUNKTION, NAME from TEMP")),
              QStringList({QStringLiteral("1. Vorsitzende|Dietrich"), QStringLiteral("Fachberater|Anders")}));
}

TEST_F(ClubLists, BoardBirthdaysOncePerMemberRoundInTheBusinessYear)
{
    ASSERT_TRUE(Print_VorstandsGeburtstage(module(), QString()));
    // Anders is on the club and the federation board: once, with the later entry. Hahn (member
    // number 1 like Anders, in another club) stays. Jung's entry is inactive but read.
    EXPECT_EQ(rows(QStringLiteral("select MNR, NAME, FUNKTION, ALT, KREISVORSTND from TEMP")),
              QStringList({QStringLiteral("3|Conrad|Kassiererin|65|N"), QStringLiteral("1|Hahn|2. Vorsitzender|75|N"),
                           QStringLiteral("2|Berger|Kassenprüfer|49|N"), QStringLiteral("1|Anders|Beisitzer|50|J"),
                           QStringLiteral("1|Jung|1. Vorsitzender|55|N"), QStringLiteral("4|Dietrich|1. Vorsitzende|75|N")}));
    // R keeps the ages divisible by five: Berger's 49 drops, while 65, 75, 50 and 55 stay.
    ASSERT_TRUE(Print_VorstandsGeburtstage(module(), QStringLiteral("R")));
    EXPECT_EQ(rows(QStringLiteral("select NAME, ALT from TEMP")),
              QStringList({QStringLiteral("Conrad|65"), QStringLiteral("Hahn|75"), QStringLiteral("Anders|50"),
                           QStringLiteral("Jung|55"), QStringLiteral("Dietrich|75")}));
    // A board member born in the business year (age 0) is never a round birthday.
    exec(QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, VON, AKTIV) values (2, 202, 'Beisitzer', null, "
                        "'2024-01-01', 'J')"));
    // Age 0 would fit the divisible-by-five pattern, yet the R run leaves Ilse out while the full
    // run lists her with ALT 0.
    ASSERT_TRUE(Print_VorstandsGeburtstage(module(), QStringLiteral("R")));
    EXPECT_FALSE(rows(QStringLiteral("select NAME from TEMP")).contains(QStringLiteral("Ilse")));
    ASSERT_TRUE(Print_VorstandsGeburtstage(module(), QString()));
    EXPECT_TRUE(rows(QStringLiteral("select NAME, ALT from TEMP")).contains(QStringLiteral("Ilse|0")));
}

TEST_F(ClubLists, UnknownSortCodesAreRefusedBeforeAnyStatement)
{
    int statements = 0;
    // The hook counts every statement the database traces, so any query before the sort check
    // would make the count nonzero.
    db().setTraceHook([&](const db::TraceEvent&) { ++statements; });
    // A sort text carrying a second statement, an empty sort, and NAME for the attendance list
    // must each end in Error with the same message.
    for (const auto& print : std::vector<std::function<void()>>{
             [&] { Print_Vereine_SteuerGM(module(), QStringLiteral("VEREIN; drop table T_MITGL")); },
             [&] { Print_Vereine_SteuerGM(module(), QString()); },
             [&] { Print_Anwesenheit_VE(module(), 0, 1, QStringLiteral("NAME")); }}) {
        try {
            print();
            // Reached only if the print returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unbekannte Sortierung"));
        }
    }
    // The hook captures the local counter by reference, so it is removed before the test leaves.
    db().setTraceHook({});
    EXPECT_EQ(statements, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ClubLists, AFailedQueryOrDefinitionLeavesNoTemp)
{
    ASSERT_TRUE(Print_Vereinsliste(module(), QStringLiteral("S"), QString(), QString()));
    ASSERT_TRUE(m_context.tempTables().tableExists(QStringLiteral("TEMP")));
    // Without the stored definition the chair list returns false, and the TEMP table made by the
    // club list before is dropped and ATAB closed.
    exec(QStringLiteral("delete from T_FR_REPORTS where REPNAME = 'VEREINSVORSITZENDE'"));
    EXPECT_FALSE(Print_Vereinsvorsitzende(module(), QStringLiteral("1"), QString()));
    EXPECT_FALSE(m_context.tempTables().tableExists(QStringLiteral("TEMP")));
    EXPECT_FALSE(m_context.tempTables().ATAB().isOpen());
    // A statement that fails (here the selection table is missing): the error reaches the
    // caller, nothing is shown and TEMP is gone.
    ASSERT_TRUE(Print_Vereinsliste(module(), QStringLiteral("S"), QString(), QString()));
    // Earlier prints already added to shown, so the count is compared with this mark rather than
    // zero.
    const size_t shownBefore = shown.size();
    EXPECT_THROW(Print_Vereinsliste(module(), QStringLiteral("S"), QString(), QStringLiteral("GIBT_ES_NICHT")), Error);
    EXPECT_FALSE(m_context.tempTables().tableExists(QStringLiteral("TEMP")));
    EXPECT_EQ(shown.size(), shownBefore);
}
