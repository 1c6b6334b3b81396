// The copies of cost types and price presets into the charge tables, through their C++ calls on
// a real main database: a club's presets to its members, a cost-type group to one member, the
// removal of open charges (invoiced ones stay), the club's presets from the cost types, the
// federation's prices to the clubs, and the year copies.

#include "BillingTestSupport.h"

#include "billing/ChargeCopies.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace qel {
namespace {

using test::money;

// Fixture shared by every test here: clubs 7 and 8, five members and four 2024 presets, plus
// helpers that write straight into T_MITGL and T_VE_SOLL and read back one row. The counts the
// tests expect, such as three rows of cost type 1010 after the first assignment, follow from this
// seed, so changing it changes them.
class ChargeCopyTest : public test::DatabaseTest {
protected:
    // The seed is built so each selection rule can fail on its own. Member 126's list " gruppe2 ,"
    // has lower case and blanks. Member 124's "GRUPPE10," shares a prefix with GRUPPE1. Member 125
    // matches on status but is archived. Member 200 sits in club 8, which has its own 1010 preset
    // at 99, so a charge that took the wrong club's price would show as 99 instead of 30.
    ChargeCopyTest()
    {
        data.club(7);
        data.club(8);
        member(123, 7, "A", "GRUPPE1,GRUPPE2,");
        member(124, 7, "P", "GRUPPE10,");
        member(125, 7, "A", {}, QStringLiteral("J")); // archived
        member(126, 7, "A", " gruppe2 ,");
        member(200, 8, "A", "GRUPPE1,");
        clubPreset(7, 2024, 1010, "1", "30", "4100");
        clubPreset(7, 2024, 2000, "1", "5.5", "4200");
        // Quantity 2, price 12.3456 and 4 decimals. The group test reads back the rounded total
        // 24.69 and the NKST value 4 from this preset.
        clubPreset(7, 2024, 6100, "2", "12.3456", "4300", 4);
        clubPreset(8, 2024, 1010, "1", "99", "4100");
    }

    // Creates the member through the support data first, then sets STATUS and UGRUPPE with SQL. An
    // empty groups string is stored as a null Value rather than as an empty text. The archived
    // flag defaults to "N".
    void member(int idMg, int idVe, const char* status, const QString& groups, const QString& archived = "N")
    {
        data.member(idMg, idVe, {}, archived);
        ExecuteIBSQL(db(), "update T_MITGL set STATUS = ?, UGRUPPE = ? where ID_MG = ?",
                     {QString::fromLatin1(status), groups.isEmpty() ? Value() : Value(groups), idMg});
    }
    // Inserts a club preset with BEZUG 'M', STATUS 'A', TYP 'P' and GBETRAG 0, leaving the total
    // to whatever later copies compute. ID_SOLL comes from the pre-incremented presetKey, so the
    // first preset gets 501 and no two calls collide. TEXT is "Vorgabe <idKa>", which later
    // assertions compare against.
    void clubPreset(int idVe, int year, int idKa, const char* quantity, const char* price, const char* account,
                    int decimals = 2)
    {
        ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, KONTO, BMENGE, EBETRAG, "
                           "GBETRAG, NKST, STATUS, TYP, GRUPPE) values (?, ?, ?, 'M', ?, ?, ?, ?, ?, 0, ?, 'A', 'P', "
                           "'Beitrag')",
                     {++presetKey, idVe, year, idKa, QStringLiteral("Vorgabe %1").arg(idKa),
                      QString::fromLatin1(account), money(quantity), money(price), decimals});
    }
    // Every call under test goes through UnitOfWork::run on the fixture's database. The
    // refused-list case relies on this: after the throw it expects that no row of that member was
    // written.
    void run(const std::function<void(db::Transaction&)>& work) { UnitOfWork::run(db(), work); }

    // Counts the member charges for one member, cost type and year. The year defaults to 2024, the
    // year of the seeded presets.
    int charges(int idMg, int idKa, int year = 2024)
    {
        return data.count("T_MG_SOLL where ID_MG = ? and ID_KA = ? and JAHR = ?", {idMg, idKa, year});
    }
    // Reads one column of the matching charge with the lowest ID_SOLL, because of "order by
    // ID_SOLL rows 1". The column name is spliced into the SQL text by arg(), so only the fixed
    // column names written in these tests are passed here.
    Value charge(const char* column, int idMg, int idKa, int year = 2024)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_MG_SOLL where ID_MG = ? and ID_KA = ? and JAHR = ? "
                                         "order by ID_SOLL rows 1")
                              .arg(QString::fromLatin1(column)),
                          {idMg, idKa, year});
    }
    // Same read against T_VE_SOLL, also filtered by the BEZUG letter. The tests pass 'M' for
    // member presets and 'V' for federation rows.
    Value clubRow(const char* column, int idVe, const char* level, int idKa, int year = 2024)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_VE_SOLL where ID_VE = ? and BEZUG = ? and ID_KA = ? "
                                         "and JAHR = ? order by ID_SOLL rows 1")
                              .arg(QString::fromLatin1(column)),
                          {idVe, QString::fromLatin1(level), idKa, year});
    }

    test::BillingData data{db()};
    // Starts the preset keys at 500, so the first preset written gets key 501.
    int presetKey = 500;
};

// --- A club's presets to its members ----------------------------------------------------------------

TEST_F(ChargeCopyTest, APresetGoesToTheMembersOfTheStatusOnce)
{
    // Two existing charges at 25. Member 124's charge is open. Member 126's charge is invoiced,
    // marked by the RENR "2024-0001".
    const qint64 old = data.memberCharge(124, 2024, 1010, "1", "25");
    const qint64 billed = data.memberCharge(126, 2024, 1010, "1", "25", {}, "2024-0001");
    // AllStatuses selects members of every status, so both 123 (status A) and 124 (status P)
    // qualify.
    run([](db::Transaction& t) { AssignPresetToMembers(t, 7, 2024, 1010, AllStatuses); });

    // ASSERT rather than EXPECT: without the row, the reads that follow would look up a charge
    // that does not exist.
    ASSERT_EQ(charges(123, 1010), 1) << "a new charge from the preset";
    EXPECT_EQ(charge("EBETRAG", 123, 1010).toMoney(), money("30"));
    // The total is quantity 1 × price 30 from the preset.
    EXPECT_EQ(charge("GBETRAG", 123, 1010).toMoney(), money("30"));
    EXPECT_EQ(charge("KONTO", 123, 1010).toString(), "4100");
    EXPECT_EQ(charge("TEXT", 123, 1010).toString(), "Vorgabe 1010");
    // The open charge is updated in place rather than doubled. The count stays 1, and the old
    // ID_SOLL now holds 30 for both the price and the total.
    EXPECT_EQ(charges(124, 1010), 1) << "the open charge takes the preset's price";
    EXPECT_EQ(data.value("EBETRAG", "select EBETRAG from T_MG_SOLL where ID_SOLL = ?", {old}).toMoney(), money("30"));
    EXPECT_EQ(data.value("GBETRAG", "select GBETRAG from T_MG_SOLL where ID_SOLL = ?", {old}).toMoney(), money("30"));
    EXPECT_EQ(charges(125, 1010), 0) << "archived members get nothing";
    EXPECT_EQ(charges(126, 1010), 1) << "an invoiced charge gets no second one";
    EXPECT_EQ(data.value("EBETRAG", "select EBETRAG from T_MG_SOLL where ID_SOLL = ?", {billed}).toMoney(),
              money("25"));
    EXPECT_EQ(charges(200, 1010), 0) << "another club's member";

    // Again: nothing doubles.
    run([](db::Transaction& t) { AssignPresetToMembers(t, 7, 2024, 1010, AllStatuses); });
    // Three rows: 123's new charge, 124's updated charge and 126's invoiced one. A second
    // identical run adds none.
    EXPECT_EQ(data.count("T_MG_SOLL where ID_KA = 1010"), 3);
}

TEST_F(ChargeCopyTest, StatusLettersAndMemberGroupsChooseTheMembers)
{
    // The status letter "P" selects only member 124.
    run([](db::Transaction& t) { AssignPresetToMembers(t, 7, 2024, 2000, QStringLiteral("P")); });
    EXPECT_EQ(charges(123, 2000), 0);
    EXPECT_EQ(charges(124, 2000), 1);

    // A group matches an item of the member's list whole, whatever the case and blanks.
    run([](db::Transaction& t) { AssignPresetToMemberGroup(t, 7, 2024, 6100, QStringLiteral("gruppe2")); });
    EXPECT_EQ(charges(123, 6100), 1);
    EXPECT_EQ(charges(124, 6100), 0);
    EXPECT_EQ(charges(126, 6100), 1);
    // 2 × 12.3456 = 24.6912, which rounds to 24.69.
    EXPECT_EQ(charge("GBETRAG", 123, 6100).toMoney(), money("24.69")) << "2 × 12.3456, rounded to cents";
    // The preset's decimals (NKST) are copied onto the charge unchanged.
    EXPECT_EQ(charge("NKST", 123, 6100).toInt(), 4);
    run([](db::Transaction& t) { AssignPresetToMemberGroup(t, 7, 2024, 2000, QStringLiteral("GRUPPE1")); });
    EXPECT_EQ(charges(123, 2000), 1);
    // 124 still has the single 2000 charge from the status assignment at the start of this test,
    // and the group run adds no second one.
    EXPECT_EQ(charges(124, 2000), 1) << "GRUPPE10 is not GRUPPE1";
    EXPECT_EQ(charges(200, 2000), 0) << "another club";
    // A null group string selects no member at all, so no 1010 charge is written anywhere.
    run([](db::Transaction& t) { AssignPresetToMemberGroup(t, 7, 2024, 1010, QString()); });
    EXPECT_EQ(data.count("T_MG_SOLL where ID_KA = 1010"), 0) << "an empty group matches nobody";
}

TEST_F(ChargeCopyTest, ACostTypeGroupGoesToOneMember)
{
    // The list has a trailing comma. Cost type 4711 has no club-7 preset, so it is skipped without
    // an error while the other two ids are charged.
    run([](db::Transaction& t) { AssignCostTypeGroupToMember(t, 7, 123, 2024, QStringLiteral("1010,2000,4711,")); });
    EXPECT_EQ(charges(123, 1010), 1);
    EXPECT_EQ(charges(123, 2000), 1);
    EXPECT_EQ(charges(123, 4711), 0) << "the club has no preset of it";
    EXPECT_EQ(data.count("T_MG_SOLL where ID_MG <> 123"), 0);

    // A member of another club gets nothing of this club's presets.
    run([](db::Transaction& t) { AssignPresetToMember(t, 7, 200, 2024, 1010); });
    EXPECT_EQ(charges(200, 1010), 0);

    // A list with anything but ids is refused before anything is written.
    EXPECT_THROW(run([](db::Transaction& t) {
                     // The parenthesis and "or" make the list more than ids. An Error is expected,
                     // and member 124 must still have no charges afterwards.
                     AssignCostTypeGroupToMember(t, 7, 124, 2024, QStringLiteral("1010,2000) or (1=1,"));
                 }),
                 Error);
    EXPECT_EQ(data.count("T_MG_SOLL where ID_MG = 124"), 0);
}

TEST_F(ChargeCopyTest, StandardPresetsGoToAMemberWithoutTouchingItsCharges)
{
    // Member 123 already owns an open 2000 charge of 3 × 1. The preset's price of 5.5 must not
    // replace it.
    const qint64 own = data.memberCharge(123, 2024, 2000, "3", "1");
    // Sets preset 6100 to STATUS 'N', so it no longer counts as a standard preset.
    ExecuteIBSQL(db(), "update T_VE_SOLL set STATUS = 'N' where ID_VE = 7 and ID_KA = 6100");
    clubPreset(7, 2024, 6200, "1", "2.5", "4500");
    clubPreset(7, 2024, 6210, "1", "5", "4500");
    run([](db::Transaction& t) { AssignStandardPresetsToMember(t, 7, 2024, 123); });
    EXPECT_EQ(charges(123, 1010), 1);
    EXPECT_EQ(charges(123, 2000), 1);
    EXPECT_EQ(data.value("GBETRAG", "select GBETRAG from T_MG_SOLL where ID_SOLL = ?", {own}).toMoney(), money("3"));
    EXPECT_EQ(charges(123, 6100), 0) << "inactive presets are not standard";
    // Cost types 6200 and 6210 exist as active presets, yet no standard assignment writes them.
    EXPECT_EQ(charges(123, 6200) + charges(123, 6210), 0) << "reminder fees are charged by a reminder, not yearly";

    // Only a member and a year are given. The club comes from the member itself, so member 126
    // gets club 7's price of 30, not club 8's 99.
    run([](db::Transaction& t) { CreateMemberStandardCharges(t, 126, 2024); });
    EXPECT_EQ(charges(126, 1010), 1) << "the presets of the member's own club";
    EXPECT_EQ(charge("EBETRAG", 126, 1010).toMoney(), money("30"));
}

TEST_F(ChargeCopyTest, ReminderFeePresetsGoToNoMemberByAnyAssignment)
{
    clubPreset(7, 2024, 6200, "1", "2.5", "4500");
    clubPreset(7, 2024, 6210, "1", "5", "4500");
    // The four ways of assigning a preset, each taking the cost type as a parameter so both fee
    // ids can be run through every one of them.
    const std::vector<std::pair<const char*, std::function<void(db::Transaction&, int)>>> assignments = {
        {"to all members", [](db::Transaction& t, int idKa) { AssignPresetToMembers(t, 7, 2024, idKa, AllStatuses); }},
        {"to a member group", [](db::Transaction& t, int idKa) { AssignPresetToMemberGroup(t, 7, 2024, idKa, QStringLiteral("GRUPPE1")); }},
        {"to one member", [](db::Transaction& t, int idKa) { AssignPresetToMember(t, 7, 123, 2024, idKa); }},
        {"as a cost-type group", [](db::Transaction& t, int idKa) {
             // The fee id leads a list that also holds 1010, to show that the other ids of the
             // list are still charged.
             AssignCostTypeGroupToMember(t, 7, 123, 2024, QStringLiteral("%1,1010,").arg(idKa));
         }},
    };
    // The count is cumulative over all assignments. The first label at which a fee row appears
    // names the assignment that wrote it.
    for (const auto& [name, assign] : assignments) {
        for (int idKa : {6200, 6210})
            run([&](db::Transaction& t) { assign(t, idKa); });
        EXPECT_EQ(data.count("T_MG_SOLL where ID_KA in (6200, 6210)"), 0) << name;
    }
    EXPECT_EQ(charges(123, 1010), 1) << "the other ids of a group still go to the member";
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and ID_KA in (6200, 6210)"), 2)
        << "the club keeps its fee presets, which the reminder reads";
}

TEST_F(ChargeCopyTest, DeletingAPresetFromMembersRemovesOpenChargesOnly)
{
    // Of the six charges, only open123 and open124 match the club, year and cost type being
    // deleted. The others differ by invoice, year, cost type or club.
    const qint64 open123 = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 open124 = data.memberCharge(124, 2024, 1010, "1", "30");
    const qint64 billed = data.memberCharge(126, 2024, 1010, "1", "30", {}, "2024-0007");
    const qint64 otherYear = data.memberCharge(123, 2023, 1010, "1", "30");
    const qint64 otherType = data.memberCharge(123, 2024, 2000, "1", "5");
    const qint64 otherClub = data.memberCharge(200, 2024, 1010, "1", "30");
    // A consumption row hangs on open123. The check after the full delete expects it to be removed
    // together with its charge.
    ExecuteIBSQL(db(), "insert into T_MG_SOLL_VERBRAUCH (ID_SOLL, POS, ZNUMMER, VERBRAUCH) values (?, 1, 'Z1', 5)",
                 {open123});

    // The status letter "P" limits the delete to member 124.
    run([](db::Transaction& t) { DeletePresetFromMembers(t, 7, 2024, 1010, QStringLiteral("P")); });
    EXPECT_EQ(data.count("T_MG_SOLL where ID_SOLL = ?", {open124}), 0);
    EXPECT_EQ(data.count("T_MG_SOLL where ID_SOLL = ?", {open123}), 1) << "status A is not P";

    run([](db::Transaction& t) { DeletePresetFromMembers(t, 7, 2024, 1010, AllStatuses); });
    EXPECT_EQ(data.count("T_MG_SOLL where ID_SOLL = ?", {open123}), 0);
    EXPECT_EQ(data.count("T_MG_SOLL_VERBRAUCH where ID_SOLL = ?", {open123}), 0);
    for (qint64 kept : {billed, otherYear, otherType, otherClub})
        EXPECT_EQ(data.count("T_MG_SOLL where ID_SOLL = ?", {kept}), 1) << kept;
    // The invoiced charge survives with its invoice number unchanged.
    EXPECT_EQ(data.chargeRenr(billed), "2024-0007");

    // A second open 2000 charge for member 123. GRUPPE2 is in 123's list, so the group delete
    // removes both this one and otherType.
    const qint64 grouped = data.memberCharge(123, 2024, 2000, "1", "5", {}, {});
    run([](db::Transaction& t) { DeletePresetFromMemberGroup(t, 7, 2024, 2000, QStringLiteral("GRUPPE2")); });
    EXPECT_EQ(data.count("T_MG_SOLL where ID_SOLL in (?, ?)", {grouped, otherType}), 0);
}

TEST_F(ChargeCopyTest, ThePrintFlagOfMembersChargesFollowsThePreset)
{
    const qint64 open = data.memberCharge(123, 2024, 1010, "1", "30");
    const qint64 billed = data.memberCharge(124, 2024, 1010, "1", "30", {}, "2024-0001");
    const qint64 otherClub = data.memberCharge(200, 2024, 1010, "1", "30");
    // Sets the print flag DA for club 7's open 2024 charges of cost type 1010. Invoiced charges
    // and other clubs' charges are expected to stay at "N".
    run([](db::Transaction& t) { SetMemberChargesPrintAttachment(t, 7, 2024, 1010, true); });
    auto da = [&](qint64 id) {
        return data.value("DA", "select DA from T_MG_SOLL where ID_SOLL = ?", {id}).toString();
    };
    EXPECT_EQ(da(open), "J");
    EXPECT_EQ(da(billed), "N") << "an invoiced charge keeps what it was printed with";
    EXPECT_EQ(da(otherClub), "N");
}

// --- The club's presets from the cost types -----------------------------------------------------------

TEST_F(ChargeCopyTest, TheClubEditionTakesTheActiveCostTypesAsPresets)
{
    // Changes the catalogue account of 1010. The existing 2025 preset must keep its own 4100,
    // while new presets take accounts from the catalogue.
    ExecuteIBSQL(db(), "update T_KOST_ART set KONTO = '4711' where ID_KA = 1010 and BEZUG = 'M'");
    clubPreset(7, 2025, 1010, "1", "31", "4100");
    // Cost type 9000 is active as a preset here but inactive in the catalogue. The copy sets the
    // row to 'N', which is why the count of active presets equals the catalogue's active count.
    clubPreset(7, 2025, 9000, "1", "40", "4500"); // inactive in the catalogue: the row follows
    run([](db::Transaction& t) { CopyStandardCostTypesForMembers(t, 7, 2025); });

    // The expected number comes from the seeded catalogue: one active preset for each active 'M'
    // cost type.
    const int active = data.count("T_KOST_ART where BEZUG = 'M' and STATUS = 'A'");
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and BEZUG = 'M' and STATUS = 'A'"), active);
    EXPECT_EQ(clubRow("EBETRAG", 7, "M", 1010, 2025).toMoney(), money("31")) << "the typed price stays";
    EXPECT_EQ(clubRow("KONTO", 7, "M", 1010, 2025).toString(), "4100") << "the preset's own account stays";
    EXPECT_EQ(clubRow("KONTO", 7, "M", 5200, 2025).toString(), "2030") << "a new preset takes the cost type's";
    EXPECT_EQ(clubRow("KONTO", 7, "M", 6200, 2025).toString(), "2060");
    EXPECT_EQ(clubRow("STATUS", 7, "M", 9000, 2025).toString(), "N");
    EXPECT_EQ(clubRow("TEXT", 7, "M", 5200, 2025).toString(), "Pachtanteil Gemeinschaftsfläche");
    // Copying the member cost types writes no 'V' rows.
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and BEZUG = 'V'"), 0);

    // The second run must find every cost type already present and add nothing.
    run([](db::Transaction& t) { CopyStandardCostTypesForMembers(t, 7, 2025); });
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and BEZUG = 'M' and STATUS = 'A'"), active)
        << "a second run adds nothing";
}

TEST_F(ChargeCopyTest, TheFederationEditionTakesTheFederationsPrices)
{
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, GBETRAG) values "
                       "(1, 2024, 1000, 'Verbandsbeitrag 2024', 0, 8.5, 0)");
    // An invoiced club row for cost type 2000. The copy must neither add a second one nor change
    // its invoice number.
    const qint64 billed = data.clubCharge(7, 2024, 2000, "10", "1", "VB-2024-1");
    // The federation price for 1000 (8.5, with its text) reaches the club row. The other active
    // 'V' cost types get one row each.
    run([](db::Transaction& t) { CopyActiveCostTypesToClub(t, 7, 2024); });
    EXPECT_EQ(clubRow("EBETRAG", 7, "V", 1000).toMoney(), money("8.5"));
    EXPECT_EQ(clubRow("TEXT", 7, "V", 1000).toString(), "Verbandsbeitrag 2024");
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2024 and BEZUG = 'V' and ID_KA = 2000"), 1)
        << "an invoiced row gets no second one";
    EXPECT_EQ(data.chargeRenr(billed, "T_VE_SOLL"), "VB-2024-1");
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2024 and BEZUG = 'V'"),
              data.count("T_KOST_ART where BEZUG = 'V' and STATUS = 'A'"));
}

// --- The federation's prices ----------------------------------------------------------------------------

TEST_F(ChargeCopyTest, AFederationPriceGoesToEveryClubOrToAGroup)
{
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, KONTO, BMENGE, EBETRAG, GBETRAG) values "
                       "(1, 2024, 6000, 'Umlage Wasserleitung', '4400', 3, 2.345, 0)");
    // Only club 8 carries the group NORD, so club 7 gets nothing from the group assignment.
    ExecuteIBSQL(db(), "update T_VEREINE set UGRUPPE = 'NORD,' where ID_VE = 8");
    run([](db::Transaction& t) { AssignFederationPresetToClubGroup(t, 1, 2024, 6000, QStringLiteral("NORD")); });
    EXPECT_EQ(data.count("T_VE_SOLL where ID_KA = 6000 and BEZUG = 'V' and ID_VE = 7"), 0);
    // 3 × 2.345 = 7.035, which rounds half away from zero to 7.04.
    EXPECT_EQ(clubRow("GBETRAG", 8, "V", 6000).toMoney(), money("7.04")) << "3 × 2.345 = 7.035, rounded";

    const qint64 billed = data.clubCharge(7, 2024, 6000, "1", "1", "VB-1");
    run([](db::Transaction& t) { AssignFederationPresetToClubs(t, 1, 2024, 6000); });
    // Two rows: club 8's from the group run, and club 7's invoiced row, which keeps its price of 1
    // and gets no companion.
    EXPECT_EQ(data.count("T_VE_SOLL where ID_KA = 6000 and BEZUG = 'V'"), 2);
    EXPECT_EQ(data.value("EBETRAG", "select EBETRAG from T_VE_SOLL where ID_SOLL = ?", {billed}).toMoney(),
              money("1"));
    run([](db::Transaction& t) { AssignFederationPresetToClubs(t, 1, 2024, 1000); });
    // This test has no T_KA_VB row for 1000, so the assignment writes nothing.
    EXPECT_EQ(data.count("T_VE_SOLL where ID_KA = 1000"), 0) << "no federation price, nothing happens";
}

TEST_F(ChargeCopyTest, TheStandardPresetsOfTheFederationOverwriteTextsAndKeepPrices)
{
    // An existing federation row with text 'alt' and account '9999'. Only the text is overwritten;
    // the account and the price of 8.5 stay.
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, KONTO, BMENGE, EBETRAG, GBETRAG) values "
                       "(1, 2024, 1000, 'alt', '9999', 0, 8.5, 0)");
    ExecuteIBSQL(db(), "update T_KOST_ART set STATUS = 'N' where ID_KA = 9000 and BEZUG = 'V'");
    // A federation price for 9000, which the previous statement made inactive in the catalogue.
    // The row is expected to become 'N'.
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, EBETRAG) values (1, 2024, 9000, 40)");
    run([](db::Transaction& t) { SetFederationStandardPresets(t, 1, 2024); });
    auto price = [&](const char* column, int idKa) {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_KA_VB where ID_VB = 1 and JAHR = 2024 and ID_KA = ?")
                              .arg(QString::fromLatin1(column)),
                          {idKa});
    };
    EXPECT_EQ(price("TEXT", 1000).toString(), "Verbandsbeitrag aktive Mitglieder");
    EXPECT_EQ(price("KONTO", 1000).toString(), "9999") << "the row's own account stays";
    EXPECT_EQ(price("KONTO", 2000).toString(), "2010") << "a new row takes the cost type's";
    EXPECT_EQ(price("EBETRAG", 1000).toMoney(), money("8.5"));
    EXPECT_EQ(price("STATUS", 9000).toString(), "N");
    EXPECT_EQ(data.count("T_KA_VB where JAHR = 2024 and STATUS = 'A'"),
              data.count("T_KOST_ART where BEZUG = 'V' and STATUS = 'A'"));
}

// --- Year copies --------------------------------------------------------------------------------------------

TEST_F(ChargeCopyTest, YearCopiesWriteOneRowWithItsTotal)
{
    run([](db::Transaction& t) {
        // 1.5 × 20.005 = 30.0075, which rounds to 30.01. With no 2025 row yet, the text comes from
        // the nearest year's preset, "Vorgabe 1010" of 2024.
        WriteClubPreset(t, 7, 2025, 1010, QDate(2025, 1, 2), money("1.5"), money("20.005"), "A", "J", "M");
        // 3 × 0.3333 = 0.9999, which rounds to 1.00. This federation row takes its text from the
        // cost type.
        WriteFederationPreset(t, 1, 2025, 6100, QDate(2025, 1, 2), money("3"), money("0.3333"), "A", "N");
    });
    EXPECT_EQ(clubRow("GBETRAG", 7, "M", 1010, 2025).toMoney(), money("30.01")) << "30.0075, rounded";
    EXPECT_EQ(clubRow("TEXT", 7, "M", 1010, 2025).toString(), "Vorgabe 1010") << "texts of the nearest year";
    EXPECT_EQ(clubRow("DA", 7, "M", 1010, 2025).toString(), "J");
    EXPECT_EQ(data.value("GBETRAG", "select GBETRAG from T_KA_VB where JAHR = 2025 and ID_KA = 6100").toMoney(),
              money("1"));
    EXPECT_EQ(data.value("TEXT", "select TEXT from T_KA_VB where JAHR = 2025 and ID_KA = 6100").toString(),
              "Zeitung") << "texts of the cost type";

    run([](db::Transaction& t) {
        // Writing the same club, year and cost type again replaces the row: there is still one
        // row, now with price 21.
        WriteClubPreset(t, 7, 2025, 1010, QDate(2025, 1, 2), money("1"), money("21"), "A", "J", "M");
    });
    EXPECT_EQ(data.count("T_VE_SOLL where ID_VE = 7 and JAHR = 2025 and ID_KA = 1010"), 1);
    EXPECT_EQ(clubRow("EBETRAG", 7, "M", 1010, 2025).toMoney(), money("21"));
}

} // namespace
} // namespace qel
