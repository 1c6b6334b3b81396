// Cost types on a real main database: the catalogue on both levels, new ids per level, the
// defaults of a new cost type, strict group lists, the help texts, the status presets and the
// duplicate check of the charge-row dialogs.

#include "BillingTestSupport.h"
#include "TestAppContext.h"

#include "billing/ChargeRowChecks.h"
#include "billing/CostTypeGroups.h"
#include "billing/CostTypeHelp.h"
#include "billing/CostTypeStatusPresets.h"
#include "billing/CostTypes.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/Transaction.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/interaction/ScriptedPrompter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace qel {
namespace {

// Runs NextCostTypeId inside a UnitOfWork on the database and hands its result out through the
// captured id. The tests use EXPECT_THROW and try/catch on this helper, so an Error thrown inside
// has to reach the caller.
int nextId(db::Database& database, const QString& level)
{
    int id = 0;
    UnitOfWork::run(database, [&](db::Transaction& transaction) { id = NextCostTypeId(transaction, level); });
    return id;
}

using Answer = Prompter::Answer;

// Fixture on a fresh main database. The status and idsOf helpers read T_KOST_ART directly, so each
// test checks the stored rows rather than what the billing code reports.
class CostTypeTest : public test::DatabaseTest {
protected:
    // Reads STATUS of the one row with this id and level (BEZUG), trimmed so trailing blanks do
    // not disturb the comparisons with one-letter marks such as "A", "N" or "X".
    QString status(int idKa, const QString& level)
    {
        return data.value(QStringLiteral("STATUS"), QStringLiteral("select STATUS from T_KOST_ART where ID_KA = ? and BEZUG = ?"),
                          {idKa, level})
            .toString()
            .trimmed();
    }
    // Fetches every id of a level in one row through the database's list() aggregate, then splits
    // that text on commas. The result is a set, so the order list() returns does not matter.
    std::set<int> idsOf(const QString& level)
    {
        std::set<int> ids;
        const QString sql = QStringLiteral("select list(ID_KA) as L from T_KOST_ART where BEZUG = ?");
        for (const QString& id : data.value(QStringLiteral("L"), sql, {level}).toString().split(u','))
            ids.insert(id.trimmed().toInt());
        return ids;
    }

    // Both members are built on the same db() in declaration order. data seeds and reads billing
    // rows; context supplies the scripted prompter that the status presets ask through.
    test::BillingData data{db()};
    test::TestAppContext context{db()};
};

// --- The catalogue -------------------------------------------------------------------------------

TEST_F(CostTypeTest, TheCatalogueStandsOnBothLevelsOfANewDatabase)
{
    // The federation catalogue, stored under BEZUG 'V'. It is compared as a set, so a missing or
    // extra id fails while the order does not.
    const std::set<int> federation = {1000, 1100, 1200, 2000, 2010, 2200, 2210, 2300, 2400, 2510, 2520, 2530, 2540,
                                      2550, 4000, 4100, 5000, 6000, 6100, 6200, 6210, 7000, 8000, 9000};
    // The club catalogue, stored under BEZUG 'M'. Ids such as 2571 to 2573 and 9520 appear only
    // here.
    const std::set<int> club = {1000, 1001, 1010, 1020, 1100, 1110, 1120, 1200, 1210, 1220, 1300, 2000, 2200, 2300,
                                2400, 2500, 2510, 2520, 2530, 2540, 2550, 2560, 2570, 2571, 2572, 2573, 4000, 4050,
                                4100, 5000, 5200, 6000, 6100, 6200, 6210, 6300, 6400, 7000, 8000, 8200, 8300, 8320,
                                8400, 8500, 8510, 8520, 8600, 9000, 9200, 9300, 9320, 9400, 9500, 9510, 9520, 9600};
    EXPECT_EQ(idsOf(CostLevel::Federation), federation);
    EXPECT_EQ(idsOf(CostLevel::Club), club);
    // Every cost type of the catalogue is one the program computes by its id, with a text and a group.
    EXPECT_EQ(data.count(QStringLiteral("T_KOST_ART where TYP <> 'P' or TEXT is null or GRUPPE is null")), 0);
    // No catalogue row lies in 6001 to 6099, the block of ids the next test fills to exhaust a
    // level.
    EXPECT_EQ(data.count(QStringLiteral("T_KOST_ART where ID_KA between 6001 and 6099")), 0);
    // The same id on both levels is two cost types with texts of their own.
    EXPECT_NE(data.value("TEXT", "select TEXT from T_KOST_ART where ID_KA = 2300 and BEZUG = 'V'").toString(),
              data.value("TEXT", "select TEXT from T_KOST_ART where ID_KA = 2300 and BEZUG = 'M'").toString());
}

TEST_F(CostTypeTest, NewIdsAreFreeOnTheirLevelAndNeverOfTheCatalogue)
{
    // The first draw on the club level must lie within FirstUserCostTypeId to LastUserCostTypeId.
    const int first = nextId(db(), CostLevel::Club);
    EXPECT_GE(first, FirstUserCostTypeId);
    EXPECT_LE(first, LastUserCostTypeId);
    // Inserting the drawn id as a user type 'U' on level 'M' makes it taken there, so later draws
    // must avoid it.
    ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP) values (?, 'M', 'Eigene', 'U')", {first});
    // 6002 is taken on the club level: the draws pass over it there, not on the federation level.
    const int taken = first == LastUserCostTypeId ? FirstUserCostTypeId : first + 1;
    ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP) values (?, 'M', 'Eigene 2', 'U')", {taken});
    // Nothing is inserted between these ten draws, yet the set must reach ten entries. Repeated
    // draws on an unchanged table therefore have to yield ten different ids, none of them first or
    // taken.
    std::set<int> drawn;
    for (int i = 0; i < 10; ++i) {
        const int id = nextId(db(), CostLevel::Club);
        EXPECT_NE(id, first);
        EXPECT_NE(id, taken);
        EXPECT_GE(id, FirstUserCostTypeId);
        EXPECT_LE(id, LastUserCostTypeId);
        drawn.insert(id);
    }
    EXPECT_EQ(drawn.size(), 10u) << "every draw is an id of its own";
    // The federation level has none of the club inserts, so its draw only has to land in the user
    // range.
    EXPECT_GE(nextId(db(), CostLevel::Federation), FirstUserCostTypeId);
    // A level code other than the known ones must raise an Error rather than return an id.
    EXPECT_THROW(nextId(db(), QStringLiteral("X")), Error);
}

TEST_F(CostTypeTest, ALevelWithEveryOwnIdTakenGetsAMessage)
{
    // One server-side execute block inserts every id from 6001 through 6099 on level 'V', one row
    // per loop step, all as user types 'U'.
    ExecuteIBSQL(db(), "execute block as declare i integer = 6001; begin while (i <= 6099) do begin "
                       "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP) values (:i, 'V', 'Eigene', 'U'); i = i + 1; "
                       "end end");
    // The draw on 'V' must throw. Reaching FAIL means an id was still handed out.
    try {
        nextId(db(), CostLevel::Federation);
        FAIL() << "no id is left";
    } catch (const Error& e) {
        // Only part of the message is required, so wording around "keine ID_KA mehr frei" may
        // change.
        EXPECT_TRUE(e.message().contains(QStringLiteral("keine ID_KA mehr frei"))) << e.message().toStdString();
    }
    // Level 'M' got none of those inserts, so its draw must still succeed: exhaustion is counted
    // per level.
    EXPECT_GE(nextId(db(), CostLevel::Club), FirstUserCostTypeId) << "the other level has ids left";
}

TEST_F(CostTypeTest, ANewCostTypeStartsUserDefinedActiveInTheLevyGroup)
{
    // A bare in-memory RecordSet holding the seven fields the test reads back. ID_KA, DATUM and
    // NKST are typed; the others take the default field type.
    RecordSet set;
    set.setFields({FieldDef{QStringLiteral("ID_KA"), Value::Type::Int}, FieldDef{QStringLiteral("BEZUG")},
                   FieldDef{QStringLiteral("STATUS")}, FieldDef{QStringLiteral("TYP")}, FieldDef{QStringLiteral("GRUPPE")},
                   FieldDef{QStringLiteral("DATUM"), Value::Type::Date}, FieldDef{QStringLiteral("NKST"), Value::Type::Int}});
    // The defaults are written into the current row, so the set is opened and a row appended
    // before the call.
    set.open();
    set.append();
    // Club level, id 6005 and a date go in. The checks below show the level stored as "M", status
    // "A", type "U", group "Umlage", the given date unchanged and NKST set to 2.
    SetNewCostTypeDefaults(set, CostLevel::Club, 6005, QDate(2025, 3, 1));
    EXPECT_EQ(set.value("ID_KA").toInt(), 6005);
    EXPECT_EQ(set.value("BEZUG").toString(), "M");
    EXPECT_EQ(set.value("STATUS").toString(), "A");
    EXPECT_EQ(set.value("TYP").toString(), "U");
    EXPECT_EQ(set.value("GRUPPE").toString(), "Umlage");
    EXPECT_EQ(set.value("DATUM").toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(set.value("NKST").toInt(), 2);
}

TEST(CostTypeValues, CalculationKindsAndPriceFormats)
{
    // Clubs choose from eleven calculation kinds, federations from five.
    EXPECT_EQ(ClubCalculationKinds().size(), 11);
    EXPECT_EQ(FederationCalculationKinds().size(), 5);
    // The first club item is the NULL choice and maps to an empty code; item 9 maps to "L".
    EXPECT_EQ(CalculationKindCode(ClubCalculationKinds().first()), QString()) << "the NULL item stores nothing";
    EXPECT_EQ(CalculationKindCode(ClubCalculationKinds().at(9)), "L");
    // "N" and a single blank both normalize to the empty code, while a real code such as "M"
    // passes through unchanged.
    EXPECT_EQ(NormalizedCalculationKind("N"), QString());
    EXPECT_EQ(NormalizedCalculationKind(" "), QString());
    EXPECT_EQ(NormalizedCalculationKind("M"), "M");
    // UnitPriceFormat(n) is ",0." followed by n zeros: 0 keeps the bare point, 2 gives ",0.00", 4
    // gives ",0.0000".
    EXPECT_EQ(UnitPriceFormat(0), ",0.");
    EXPECT_EQ(UnitPriceFormat(2), ",0.00");
    EXPECT_EQ(UnitPriceFormat(4), ",0.0000");
}

// --- Groups ---------------------------------------------------------------------------------------

TEST(CostTypeGroupLists, ListsAreReadStrictly)
{
    struct Case {
        const char* text;
        QList<int> ids;
    };
    // Accepted forms are a trailing comma, blanks around entries, empty text and bare commas.
    // Empty pieces are dropped and the order of the ids is kept.
    for (const Case& c : std::initializer_list<Case>{{"1000,2000,6100,", {1000, 2000, 6100}},
                                                     {" 1000 , 2000", {1000, 2000}},
                                                     {"", {}},
                                                     {",,", {}}})
        EXPECT_EQ(ParseCostTypeIdList(QString::fromLatin1(c.text)), c.ids) << c.text;
    // Each text has a piece that is not a positive whole number: extra words, a semicolon,
    // letters, a sign, zero, an inner blank, or SQL text. Each must throw an Error with the same
    // message.
    for (const char* bad : {"1000,2000 or 1=1,", "1000;2000,", "abc,", "-5,", "0,", "1000,20 00,",
                            "1000) union select 1 from rdb$database--,"}) {
        try {
            ParseCostTypeIdList(QString::fromLatin1(bad));
            // ADD_FAILURE rather than FAIL, so the loop goes on to check the remaining texts after
            // one is wrongly accepted.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("keine Nummer einer Kostenart"))) << bad;
        }
    }
    // Ids are sorted ascending, duplicates dropped, and every id ends with a comma:
    // "6100,1000,6100" becomes "1000,6100,".
    EXPECT_EQ(ChosenCostTypeIdList("2000,1000"), "1000,2000,");
    EXPECT_EQ(ChosenCostTypeIdList("6100,1000,6100"), "1000,6100,");
}

// --- Help texts -----------------------------------------------------------------------------------

TEST(CostTypeHelpTexts, ChosenByLevelAndId)
{
    // The same id gives different lines per level, and the level decides which wording of the
    // yearly fee is shown.
    EXPECT_EQ(CostTypeHelpLines("M", 1010),
              (QStringList{"Einzelbetrag = Jahresbeitrag Verein f. aktive Mitglieder",
                           "Bezugsmenge = wird automatisch gesetzt, je nach Status"}));
    EXPECT_EQ(CostTypeHelpLines("V", 1000),
              (QStringList{"Einzelbetrag = Jahresbeitrag Verband f. aktive Mitgl.",
                           "Bezugsmenge = wird automatisch gesetzt, je nach Status"}));
    EXPECT_EQ(CostTypeHelpLines("M", 6400),
              (QStringList{"Einzelbetrag = Preis für überzählige Stunden", "wenn  0: Umbuchung auf Folgejahr",
                           "wenn >0: Vergütung zum Einzelbetrag", "Bezugsmenge = wird automatisch gesetzt"}));
    // No field name of the tables is left in any text a user reads.
    const QRegularExpression fieldName("[A-Z]*(BETRAG|MENGE)");
    // Scans every id from 1000 to 9999 on both levels, 18000 lookups, most of which return an
    // empty list.
    for (const char* level : {"M", "V"})
        for (int id = 1000; id <= 9999; ++id)
            for (const QString& line : CostTypeHelpLines(level, id))
                EXPECT_FALSE(line.contains(fieldName)) << level << id << ": " << line;
    // The second line of 8000 is indented by exactly ten blanks.
    EXPECT_EQ(CostTypeHelpLines("M", 8000).value(1), QString(10, u' ') + "nicht verbrauchsabhängig");
    // QList::value gives an empty QString for an out-of-range index, so this holds both for an
    // empty fourth line and for a list shorter than four lines.
    EXPECT_EQ(CostTypeHelpLines("M", 2530).value(3), QString()) << "the arbour parts have an empty line";
    // 6042 is in neither catalogue above, yet it gets the same first line on both levels.
    EXPECT_EQ(CostTypeHelpLines("M", 6042).first(), "Anwenderdefinierte, eigene Kostenart.");
    EXPECT_EQ(CostTypeHelpLines("V", 6042).first(), "Anwenderdefinierte, eigene Kostenart.");
    // 6300 is in the club catalogue but not the federation one, and the federation level gives it
    // no text.
    EXPECT_TRUE(CostTypeHelpLines("V", 6300).isEmpty()) << "work hours are a club's cost type";
    // An id in neither catalogue gets no lines.
    EXPECT_TRUE(CostTypeHelpLines("M", 4242).isEmpty());
}

// --- Status presets -------------------------------------------------------------------------------

class StatusPresetTest : public CostTypeTest, public ::testing::WithParamInterface<KaPreset> {};

TEST_P(StatusPresetTest, EachPresetSetsExactlyItsListsOnItsLevel)
{
    // Every cost type gets a mark the presets never write: what a preset leaves keeps it.
    ExecuteIBSQL(db(), "update T_KOST_ART set STATUS = 'X'");
    // Adds or overwrites 'V' rows for ids the presets list, all marked 'X'. update or insert ...
    // matching updates an existing (ID_KA, BEZUG) row and inserts a missing one, so the last check
    // can show that a preset never writes the federation level, even for ids it names.
    for (int id : {8000, 8200, 8300, 8400, 8500, 8600, 9000, 9200, 9300, 9400, 9500, 9600})
        ExecuteIBSQL(db(), "update or insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP, STATUS) values (?, 'V', 'x', "
                           "'P', 'X') matching (ID_KA, BEZUG)",
                     {id});
    const KaStatusList list = StatusListOf(GetParam());
    // Exactly one Yes is queued for the one question the preset asks.
    context.scriptedPrompter().expectQuestion(Answer::Yes);
    // Applies the preset to T_KOST_ART on the club level; true means the lists were written.
    ASSERT_TRUE(SetKAStatusListe(db(), context.prompter(), CostTypeTable, CostLevel::Club, list));
    EXPECT_EQ(context.scriptedPrompter().questions(), QStringList{"Auch allgemeine Kostenarten setzen?"});

    const std::set<int> active(list.active.begin(), list.active.end());
    const std::set<int> inactive(list.inactive.begin(), list.inactive.end());
    for (int id : idsOf(CostLevel::Club)) {
        // In active gives "A", otherwise in inactive gives "N", otherwise the untouched "X". An id
        // in both lists would be expected as "A".
        const QString expected = active.count(id) ? "A" : inactive.count(id) ? "N" : "X";
        EXPECT_EQ(status(id, CostLevel::Club), expected) << id;
    }
    EXPECT_EQ(data.count(QStringLiteral("T_KOST_ART where BEZUG = 'V' and STATUS <> 'X'")), 0)
        << "the federation level is left as it was";
}

// One run per preset, seven in all, each on its own fresh database.
INSTANTIATE_TEST_SUITE_P(AllPresets, StatusPresetTest,
                         ::testing::Values(KaPreset::Standard, KaPreset::WaterWithoutLoss, KaPreset::WaterWithLoss,
                                           KaPreset::WaterFlat, KaPreset::PowerWithoutLoss, KaPreset::PowerWithLoss,
                                           KaPreset::PowerFlat));

TEST_F(CostTypeTest, TheStandardPresetListsAreThoseOfTheClubEdition)
{
    const KaStatusList standard = StatusListOf(KaPreset::Standard);
    // QList comparison, so the order counts as well as the members.
    EXPECT_EQ(standard.active, (QList<int>{1000, 1010, 1110, 2000, 2200, 2510, 2520, 2530, 2540, 2550, 4000, 4050,
                                           4100, 5000, 5200, 6000, 6100, 6200, 6210, 6300, 7000, 8200, 8300, 9200,
                                           9300}));
    // In the inactive list, 8320 and 9320 come last, after 9600.
    EXPECT_EQ(standard.inactive, (QList<int>{1100, 1200, 1210, 2500, 2560, 8000, 8400, 8500, 8600, 9000, 9400, 9500,
                                             9600, 8320, 9320}));
    // WaterFlat's inactive list is exactly these five ids in this order.
    EXPECT_EQ(StatusListOf(KaPreset::WaterFlat).inactive, (QList<int>{9400, 9600, 9200, 9300, 9500}));
    EXPECT_EQ(StatusListOf(KaPreset::PowerWithLoss).active, (QList<int>{8200, 8300, 8500}));
}

TEST_F(CostTypeTest, FlatWaterAfterWaterWithLoss)
{
    // Each preset gets its own queued Yes; the return value is not checked here.
    for (KaPreset preset : {KaPreset::WaterWithLoss, KaPreset::WaterFlat}) {
        context.scriptedPrompter().expectQuestion(Answer::Yes);
        SetKAStatusListe(db(), context.prompter(), CostTypeTable, CostLevel::Club, StatusListOf(preset));
    }
    // After WaterWithLoss and then WaterFlat, 9000 is active and the five ids of WaterFlat's
    // inactive list are "N".
    EXPECT_EQ(status(9000, CostLevel::Club), "A");
    for (int id : {9200, 9300, 9400, 9500, 9600})
        EXPECT_EQ(status(id, CostLevel::Club), "N") << id;
}

TEST_F(CostTypeTest, NoToTheQuestionOrAnotherTableChangesNothing)
{
    // Only the count of active rows is compared afterwards, not which rows they are.
    const int active = data.count(QStringLiteral("T_KOST_ART where STATUS = 'A'"));
    context.scriptedPrompter().expectQuestion(Answer::No);
    // Answering No leaves the preset unapplied and the call returns false.
    EXPECT_FALSE(SetKAStatusListe(db(), context.prompter(), CostTypeTable, CostLevel::Club,
                                  StatusListOf(KaPreset::WaterFlat)));
    // For a table other than T_KOST_ART the call returns false without asking; the question count
    // stays at one.
    EXPECT_FALSE(SetKAStatusListe(db(), context.prompter(), QStringLiteral("T_VE_SOLL"), CostLevel::Club,
                                  StatusListOf(KaPreset::WaterFlat)));
    EXPECT_EQ(context.scriptedPrompter().questions().size(), 1) << "another table asks nothing";
    EXPECT_EQ(data.count(QStringLiteral("T_KOST_ART where STATUS = 'A'")), active);
}

// --- The duplicate check of the charge-row dialogs -------------------------------------------------

TEST_F(CostTypeTest, OpenRowsOfACostTypeCountPerOwnerYearAndLevel)
{
    data.club(7);
    data.member(123, 7);
    // A charge with no invoice number counts as an open row.
    data.memberCharge(123, 2024, 1010, "1", "30");                     // open
    data.memberCharge(123, 2024, 2000, "1", "5", {}, "VE-2024-1");     // invoiced
    data.memberCharge(123, 2023, 6100, "1", "12");                     // other year
    data.clubCharge(7, 2024, 1000, "10", "8");                         // club towards the federation
    // A club preset row in T_VE_SOLL for level 'M', club 7, 2024, id 1010. Only the "club presets"
    // case counts it.
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA) values (77, 7, 2024, 'M', 1010)");
    // A federation price row for federation 1 in 2024, id 1000, counted by the "federation price"
    // case.
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA) values (1, 2024, 1000)");

    using T = ChargeOwner::Table;
    struct Case {
        const char* what;
        ChargeOwner owner;
        int idKa;
        int expected;
    };
    // Each owner is table, owner id, year and level. A row counts only when all four and the
    // cost-type id match and, for member charges, it is not invoiced.
    for (const Case& c : std::initializer_list<Case>{
             {"member, same year and type, open", {T::Member, 123, 2024, "M"}, 1010, 1},
             {"member, invoiced only", {T::Member, 123, 2024, "M"}, 2000, 0},
             {"member, other year", {T::Member, 123, 2024, "M"}, 6100, 0},
             {"member, other member", {T::Member, 124, 2024, "M"}, 1010, 0},
             {"club towards the federation", {T::Club, 7, 2024, "V"}, 1000, 1},
             {"club presets are the other level", {T::Club, 7, 2024, "V"}, 1010, 0},
             {"club presets", {T::Club, 7, 2024, "M"}, 1010, 1},
             {"federation price", {T::Federation, 1, 2024, "V"}, 1000, 1},
             {"federation price, other year", {T::Federation, 1, 2025, "V"}, 1000, 0},
         })
        EXPECT_EQ(OpenRowsOfCostType(db(), c.owner, c.idKa), c.expected) << c.what;
}

TEST(ChargeRowAccounts, AssetAndMoneyAccountsAreRefused)
{
    // "V", "G" and lowercase "g" are refused; "E", "A" and the empty kind pass.
    for (const char* kind : {"V", "G", "g"})
        EXPECT_TRUE(IsRefusedAccountKind(QString::fromLatin1(kind))) << kind;
    for (const char* kind : {"E", "A", ""})
        EXPECT_FALSE(IsRefusedAccountKind(QString::fromLatin1(kind))) << kind;
}

} // namespace
} // namespace qel
