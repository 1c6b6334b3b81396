// The club charges towards the federation: one row computed per cost type from the club's
// members, plots and parcels, the lease per land parcel, the reported billing basis, the
// federation's runs over its clubs, and the member invoice run over a whole club.

#include "BillingTestSupport.h"

#include "billing/ClubChargeBasis.h"
#include "billing/ClubCharges.h"
#include "billing/InvoiceWriter.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {
namespace {

using test::money;

// The year for every settings row, preset, basis and charge made here; the expected messages that
// end in "im Jahr 2024" depend on it staying 2024.
constexpr int Year = 2024;

// Each test starts from one club, ID_VE 5, and a default settings row for ID_VB 1 and the year.
// Every helper below writes to club 5 only.
class ClubChargesTest : public test::DatabaseTest {
protected:
    ClubChargesTest()
    {
        data.club(5);
        settings();
    }

    // The old row for ID_VB 1 and the year is deleted first, so a test can call this again after
    // the constructor without inserting a duplicate. The tests use appendYear "J" to have the year
    // added to texts, leaseMode "P" for the flat lease, and perPlot "J" to count the contribution
    // per plot.
    void settings(const char* leaseMode = "F", const char* appendYear = "N", const char* perPlot = "N")
    {
        ExecuteIBSQL(db(), "delete from T_ABRVORG_VB where ID_VB = 1 and JAHR = ?", {Year});
        ExecuteIBSQL(db(), "insert into T_ABRVORG_VB (ID_VB, JAHR, MODUS_PACHTZINS, APPEND_JAHR, PARZELLENBEITRAG) "
                           "values (1, ?, ?, ?, ?)",
                     {Year, leaseMode, appendYear, perPlot});
    }

    // An empty text is stored as "Vorgabe <id>". Status defaults to "A"; a preset with status "I"
    // gets no standard row when the basis is applied.
    void preset(int idKa, const char* quantity, const char* price, const QString& text = {}, const char* status = "A")
    {
        ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, TEXT, BMENGE, EBETRAG, ME, STATUS) "
                           "values (1, ?, ?, ?, ?, ?, 'Stk', ?)",
                     {Year, idKa, text.isEmpty() ? QStringLiteral("Vorgabe %1").arg(idKa) : text, money(quantity),
                      money(price), status});
    }

    // Cost types are made at BEZUG 'V'. The `*kind` test turns the default empty kind into SQL
    // null, so a "U" type without a kind has no BERECHNUNGSART, the case the undefined-type test
    // expects to refuse.
    void costType(int idKa, const char* typ, const char* kind = "")
    {
        ExecuteIBSQL(db(), "insert into T_KOST_ART (ID_KA, BEZUG, TEXT, TYP, BERECHNUNGSART) values (?, 'V', ?, ?, ?)",
                     {idKa, QStringLiteral("Kostenart %1").arg(idKa), typ, *kind ? Value(kind) : Value()});
    }

    // Archiving goes through the data helper. STATUS and UNFALLV are set afterwards by their own
    // update on the member just made.
    void member(int idMg, const char* status, const char* archived = "N", const char* accident = "N")
    {
        data.member(idMg, 5, {}, QString::fromLatin1(archived));
        ExecuteIBSQL(db(), "update T_MITGL set STATUS = ?, UNFALLV = ? where ID_MG = ?", {status, accident, idMg});
    }

    // An idMg of 0 is stored as a null member, which makes a free plot. A null class is stored as
    // SQL null. GARTEN takes the plot id as its text.
    void plot(int idPz, int idMg, const char* kl = "P")
    {
        ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, KL) values (?, 5, ?, ?, ?)",
                     {idPz, idMg ? Value(idMg) : Value(), QString::number(idPz), kl ? Value(kl) : Value()});
    }

    // Both area and lease price go through money(), so decimal inputs such as "800.5" keep their
    // fraction.
    void parcel(int idFl, const char* name, const char* area, const char* lease)
    {
        ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, FLURSTUECK, FLAECHE, EPACHT) values (?, 5, ?, ?, ?)",
                     {idFl, name, money(area), money(lease)});
    }

    // Each computation runs in its own transaction and commits before returning, so the following
    // row() reads see what was written. Protocol lines are dropped unless a list is passed.
    ClubChargeOutcome calc(qint64 idSoll, QStringList* protocol = nullptr)
    {
        db::Transaction t(db());
        // The callback checks the pointer on every line, so passing no list is allowed.
        const ClubChargeOutcome outcome = CalcVESoll(t, idSoll, 1, [&](const QString& line) {
            if (protocol)
                *protocol << line;
        });
        t.commit();
        return outcome;
    }

    // The column name is spliced into the SQL text, so only literal column names belong here. The
    // row itself is bound by its ID_SOLL.
    Value row(qint64 idSoll, const char* column)
    {
        return data.value(QString::fromLatin1(column),
                          QStringLiteral("select %1 from T_VE_SOLL where ID_SOLL = ?").arg(QString::fromLatin1(column)),
                          {idSoll});
    }

    // Bound to the fixture's database. Being declared last, it is initialised once db() is usable.
    test::BillingData data{db()};
};

// A club with three active members (one with accident insurance; an archived active one does
// not count), one passive and one honorary member, three occupied physical plots of two
// leaseholders, one free and one virtual plot.
class ClubChargeTableTest : public ClubChargesTest {
protected:
    // Member 4 is active and insured but archived, so neither 1000 nor 2000 counts it. Plot 14 has
    // no member (free), and plot 15 is virtual and belongs to member 3.
    ClubChargeTableTest()
    {
        // The argument order is status, archived, accident insurance: member 1 is active and not
        // archived, with insurance.
        member(1, "A", "N", "J");
        member(2, "A");
        member(3, "A");
        member(4, "A", "J", "J");
        member(5, "P");
        member(6, "E");
        plot(11, 1);
        plot(12, 2);
        plot(13, 2);
        plot(14, 0);
        plot(15, 3, "V");
    }
};

// For example, 1000 counts the active members 1, 2 and 3, giving 3 × 10 = 30.00. 2400 counts all
// five plots, and 6003 counts members 1 and 2, who hold the physical plots 11 to 13.
TEST_F(ClubChargeTableTest, EachCostTypeCountsWhatItCharges)
{
    // The kinds P, B, G, E and F pick what each user-defined type counts. The table below shows
    // what each one yields.
    costType(6001, "U", "P");
    costType(6002, "U", "B");
    costType(6003, "U", "G");
    costType(6004, "U", "E");
    costType(6005, "U", "F");
    // The quantity "before" is what the row held before the computation. 1100 and 1200 start at 9
    // to show that the quantity is replaced, while 2300 and 6005 keep theirs.
    struct Case {
        int idKa;
        const char* quantity; // before
        const char* price;
        const char* expectedQuantity;
        const char* expectedTotal;
    };
    const Case cases[] = {
        {1000, "0", "10", "3", "30.00"},   // active, not archived
        {1100, "9", "5", "1", "5.00"},     // passive
        {1200, "9", "1.5", "1", "1.50"},   // honorary
        {2000, "0", "2.333", "1", "2.33"}, // active with accident insurance
        {2200, "0", "3", "3", "9.00"},     // occupied physical plots
        {2400, "0", "1", "5", "5.00"},     // all plots
        {2300, "2", "10", "2", "20.00"},   // taken as it stands
        {6001, "0", "2", "4", "8.00"},     // physical plots
        {6002, "0", "2", "3", "6.00"},     // occupied physical plots
        {6003, "0", "2", "2", "4.00"},     // leaseholders of physical plots
        {6004, "0", "2", "3", "6.00"},     // active members
        {6005, "7", "2", "7", "14.00"},    // fixed
    };
    // Each case gets a fresh row on club 5. A case fails if the row is not written, or if it is
    // written with another quantity or total. 2000 checks rounding: 1 × 2.333 gives 2.33.
    for (const Case& c : cases) {
        const qint64 id = data.clubCharge(5, Year, c.idKa, c.quantity, c.price);
        const ClubChargeOutcome outcome = calc(id);
        EXPECT_TRUE(outcome.ok) << c.idKa;
        EXPECT_TRUE(outcome.written) << c.idKa;
        EXPECT_EQ(row(id, "BMENGE").toMoney(), money(c.expectedQuantity)) << c.idKa;
        EXPECT_EQ(row(id, "GBETRAG").toMoney(), money(c.expectedTotal)) << c.idKa;
    }
}

// Member 7's plot 16 has a null class and is counted like a 'P' plot: 2200 goes from 3 to 4, 6001
// from 4 to 5, and 6003 from 2 to 3 leaseholders.
TEST_F(ClubChargeTableTest, APlotWithoutClassCountsAsPhysical)
{
    member(7, "A");
    plot(16, 7, nullptr);
    costType(6001, "U", "P");
    costType(6002, "U", "B");
    costType(6003, "U", "G");
    const struct {
        int idKa;
        const char* expectedQuantity;
    } cases[] = {
        {2200, "4"}, // occupied physical plots
        {6001, "5"}, // physical plots
        {6002, "4"}, // occupied physical plots
        {6003, "3"}, // leaseholders of physical plots
    };
    for (const auto& c : cases) {
        const qint64 id = data.clubCharge(5, Year, c.idKa, "0", "2");
        EXPECT_TRUE(calc(id).ok) << c.idKa;
        EXPECT_EQ(row(id, "BMENGE").toMoney(), money(c.expectedQuantity)) << c.idKa;
    }
}

// With PARZELLENBEITRAG "J", 1000 counts the plots that have a member: 11, 12, 13 and the virtual
// 15, so 4; the free plot 14 is left out.
TEST_F(ClubChargeTableTest, ContributionPerPlotOrFromTheClubsDataWhenNobodyCounts)
{
    settings("F", "N", "J");
    const qint64 perPlot = data.clubCharge(5, Year, 1000, "0", "10");
    calc(perPlot);
    EXPECT_EQ(row(perPlot, "BMENGE").toMoney(), money("4")); // plots with a member, virtual included

    // Back to the default settings. The new club 6 has no members, so the count is 0 and the
    // computation takes the 42 stored in T_VEREINE.PARZELLEN, logging where the figure came from.
    settings();
    data.club(6);
    ExecuteIBSQL(db(), "update T_VEREINE set PARZELLEN = 42 where ID_VE = 6");
    const qint64 empty = data.clubCharge(6, Year, 1000, "0", "10");
    QStringList protocol;
    calc(empty, &protocol);
    EXPECT_EQ(row(empty, "BMENGE").toMoney(), money("42"));
    EXPECT_TRUE(protocol.contains(QStringLiteral(" Verbandsbeitrag pro Parz. aus Zusatzdaten, Anzahl: 42")));
}

// The computed property tax of the club's plots follows the currency setting as the member
// charges do: "EUR" divides it by 1.95583, another currency does not.
TEST_F(ClubChargesTest, PropertyTaxOfThePlotsFollowsTheCurrency)
{
    member(1, "A");
    // CALC_GSA 'J' switches on the property tax computation for club 5 and the year.
    ExecuteIBSQL(db(), "insert into T_ABRVORG_VE (ID_VE, JAHR, CALC_GSA, LIM_FLAECHE_LAUBE) values (5, ?, 'J', 24)", {Year});
    ExecuteIBSQL(db(), "insert into T_FLURST (ID_FL, ID_VE, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT) "
                       "values (1, 5, 'Lindenau', '1', 1000, 0)");
    // The rate of 300 is bound to the Gemarkung of parcel 1 and is the 300 / 100 factor in the
    // formula below.
    ExecuteIBSQL(db(), "insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, HEBESATZ_A) values ('Lindenau', ?, 300)", {Year});
    // Plot 11 lies on parcel 1 and has the 400 area the formula starts from.
    ExecuteIBSQL(db(), "insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_MG, GARTEN, FLAECHE, KL) values (11, 5, 1, 1, '1', 400, 'P')");
    const qint64 id = data.clubCharge(5, Year, 4000, "0", "0");
    // Int(400 × 0.54) × 6 / 1000 × 300 / 100 = 3.888
    for (const auto& [currency, price] : {std::pair{"EUR", "1.9879"}, std::pair{"DM", "3.888"}, std::pair{"EUR", "1.9879"}}) {
        // Each pass uses its own committed transaction and passes the currency as the fifth
        // argument. Going EUR, DM, EUR again shows that the DM pass leaves nothing behind: 3.888 /
        // 1.95583 is about 1.98790, and the EUR result comes back unchanged.
        db::Transaction t(db());
        const ClubChargeOutcome outcome = CalcVESoll(t, id, 1, {}, QString::fromLatin1(currency));
        t.commit();
        EXPECT_TRUE(outcome.ok) << currency;
        EXPECT_EQ(row(id, "EBETRAG").toMoney(), money(price)) << currency;
    }
}

// Both the quantity and the price are 0, so both come from the preset: 3 × 12.5 = 37.50. The null
// TEXT takes the preset's text.
TEST_F(ClubChargesTest, ZeroQuantityAndPriceComeFromTheFederationsPresets)
{
    preset(2010, "3", "12.5", QStringLiteral("Kollektive Unfallversicherung"));
    const qint64 id = data.clubCharge(5, Year, 2010, "0", "0");
    // The update sets up the row so that ANHANG loses the text after "***" and ZUSATZ is cleared
    // by the computation.
    ExecuteIBSQL(db(), "update T_VE_SOLL set TEXT = null, ANHANG = 'Hinweis ***alter Text', ZUSATZ = 'x' where ID_SOLL = ?",
                 {id});
    EXPECT_TRUE(calc(id).ok);
    EXPECT_EQ(row(id, "BMENGE").toMoney(), money("3"));
    EXPECT_EQ(row(id, "EBETRAG").toMoney(), money("12.5"));
    EXPECT_EQ(row(id, "GBETRAG").toMoney(), money("37.50"));
    EXPECT_EQ(row(id, "TEXT").toString(), QStringLiteral("Kollektive Unfallversicherung"));
    EXPECT_EQ(row(id, "ANHANG").toString(), QStringLiteral("Hinweis ***"));
    EXPECT_TRUE(row(id, "ZUSATZ").toString().isEmpty());
}

// This is a plain test, with no database. Text after "***" is dropped, and spaces before the mark
// shrink to one. Text without the mark, or with nothing before the mark, gives an empty result,
// and so does empty input.
TEST(ClubChargeAttachment, OnlyTextEndedWithTheLockStays)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Hinweis ***weiter", "Hinweis ***"},
        {"Hinweis   ***", "Hinweis ***"},
        {"ohne Sperre", ""},
        {"***nur danach", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LockedAttachment(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The plain row is computed twice and still ends in " 2024" only once. A text that already
// contains the year, even in the middle, is left unchanged.
TEST_F(ClubChargesTest, YearAppendedOnceWhenTheSettingsSaySo)
{
    settings("F", "J");
    const qint64 plain = data.clubCharge(5, Year, 6000, "1", "5");
    ExecuteIBSQL(db(), "update T_VE_SOLL set TEXT = 'Verbandsbeitrag' where ID_SOLL = ?", {plain});
    const qint64 dated = data.clubCharge(5, Year, 6200, "1", "5");
    ExecuteIBSQL(db(), "update T_VE_SOLL set TEXT = 'Umlage 2024 Wege' where ID_SOLL = ?", {dated});
    calc(plain);
    calc(dated);
    calc(plain);
    EXPECT_EQ(row(plain, "TEXT").toString(), QStringLiteral("Verbandsbeitrag 2024"));
    EXPECT_EQ(row(dated, "TEXT").toString(), QStringLiteral("Umlage 2024 Wege"));
}

// An invoiced row (RENR set) counts as ok but is not written. Its BMENGE of 0 stays, even though
// the preset inserted just before would fill in 9.
TEST_F(ClubChargesTest, WithoutSettingsOrForAnInvoicedRowNothingChanges)
{
    const qint64 invoiced = data.clubCharge(5, Year, 2010, "2", "4", QStringLiteral("240000501"));
    ExecuteIBSQL(db(), "insert into T_KA_VB (ID_VB, JAHR, ID_KA, BMENGE, EBETRAG) values (1, ?, 2010, 9, 9)", {Year});
    ExecuteIBSQL(db(), "update T_VE_SOLL set BMENGE = 0 where ID_SOLL = ?", {invoiced});
    ClubChargeOutcome outcome = calc(invoiced);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(row(invoiced, "BMENGE").toMoney(), money("0"));

    // With no settings for the federation, an open row fails with exactly one error, and its
    // quantity of 0 is not filled in.
    ExecuteIBSQL(db(), "delete from T_ABRVORG_VB");
    const qint64 open = data.clubCharge(5, Year, 2010, "0", "4");
    outcome = calc(open);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(outcome.errors[0].startsWith(QStringLiteral("Keine Abrechnungseinstellungen für Verband und Jahr gefunden.")));
    EXPECT_EQ(row(open, "BMENGE").toMoney(), money("0"));
}

// Refusing a cost type does not roll back what came before it: the preset 2 × 3 = 6 is already in
// GBETRAG when 3333, of TYP 'P', is refused.
TEST_F(ClubChargesTest, UnknownOrUndefinedCostTypesStopTheRunAfterWritingThePresets)
{
    costType(3333, "P");
    costType(6050, "U");
    preset(3333, "2", "3");
    const qint64 unknown = data.clubCharge(5, Year, 3333, "0", "0");
    ClubChargeOutcome outcome = calc(unknown);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errors, QStringList{QStringLiteral("Die ID_KA 3333 ist unzulässig!\nDie Berechnung wird abgebrochen.")});
    EXPECT_EQ(row(unknown, "GBETRAG").toMoney(), money("6"));

    // 6050 is TYP 'U' with no kind. Its error names the ID_KA and the club id, under the label
    // ID_MG.
    const qint64 undefined = data.clubCharge(5, Year, 6050, "1", "1");
    outcome = calc(undefined);
    EXPECT_FALSE(outcome.ok);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(outcome.errors[0].startsWith(QStringLiteral("ID_KA 6050 bei Verein mit der ID_MG 5 kann nicht berechnet werden!")));
}

TEST_F(ClubChargesTest, LeaseIsOneRowPerParcelAndInvoicedParcelsKeepTheirRow)
{
    parcel(71, "Flur 3/12", "1200", "0.15");
    parcel(72, "Flur 3/13", "800.5", "0.2");
    parcel(73, "Flur 4/1", "100", "1");
    const qint64 lease = data.clubCharge(5, Year, 5000, "1", "0");
    ExecuteIBSQL(db(), "update T_VE_SOLL set TEXT = 'Pacht' where ID_SOLL = ?", {lease});
    // Parcel 73 was invoiced already with a row of its own.
    ExecuteIBSQL(db(), "insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, ID_FL, BMENGE, EBETRAG, GBETRAG, RENR) "
                       "values (9001, 5, ?, 'V', 5000, 73, 100, 0.9, 90, '240000502')",
                 {Year});

    // Two passes give the same three parcel rows (71, 72 and 9001 for 73), so computing again does
    // not add rows.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(calc(lease).ok);
        EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_KA = 5000 and ID_FL > 0")), 3) << pass;
    }
    EXPECT_EQ(data.value("G", "select GBETRAG as G from T_VE_SOLL where ID_FL = 71").toMoney(), money("180.00"));
    EXPECT_EQ(data.value("G", "select GBETRAG as G from T_VE_SOLL where ID_FL = 72").toMoney(), money("160.10"));
    EXPECT_EQ(data.value("T", "select TEXT as T from T_VE_SOLL where ID_FL = 72").toString(),
              QStringLiteral("Pacht für Flurstück Flur 3/13"));
    // DETAIL holds the parcel id. The basis test relies on this to report a lease row whose DETAIL
    // names no known parcel.
    EXPECT_EQ(data.value("D", "select DETAIL as D from T_VE_SOLL where ID_FL = 72").toString(), QStringLiteral("72"));
    EXPECT_EQ(data.value("K", "select KONTO as K from T_VE_SOLL where ID_FL = 72").toString().trimmed(), QStringLiteral("2030"))
        << "without a federation price of the year a parcel row is booked where the cost type says";
    // The invoiced parcel row keeps its 90 through both passes.
    EXPECT_EQ(row(9001, "GBETRAG").toMoney(), money("90"));

    // The flat lease: one at the federation's price, told for each of the three parcels when
    // there is none.
    settings("P");
    // Flat lease mode without a federation price adds one note per parcel, three in all. The open
    // rows of parcels 71 and 72 become quantity 1 with a total of 0.
    const ClubChargeOutcome flat = calc(lease);
    EXPECT_EQ(flat.notes, QStringList(3, QStringLiteral("Pauschalpacht gewählt, aber Pachtpreis nicht angegeben")));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_FL in (71, 72) and BMENGE = 1 and GBETRAG = 0")), 2);
}

// --- The reported basis ------------------------------------------------------------------------------

TEST_F(ClubChargesTest, BasisSetsQuantitiesAndPricesOfTheChosenCostTypes)
{
    preset(2300, "0", "0");
    preset(1000, "0", "7");
    preset(5000, "0", "0");
    // Status "I" makes this preset inactive; the count check further down expects no 6100 row at
    // all.
    preset(6100, "0", "1", {}, "I"); // inactive: no standard row
    parcel(71, "Flur 3/12", "1200", "0.15");
    ExecuteIBSQL(db(), "update T_VEREINE set PARZELLEN = 30 where ID_VE = 5");
    ExecuteIBSQL(db(), "insert into T_VE_ABR_BASIS (ID_VE, JAHR, ANZ_VE_RECHTSSCHUTZ, PREIS_VE_RECHTSSCHUTZ, "
                       "PREIS_PARZ_RECHTSSCHUTZ, ANZAKTIV, VB_BEITRAG_AKTIV) values (5, ?, 2, 10, 1.5, 25, 8.4)",
                 {Year});
    // This lease row has no parcel in DETAIL. Applying the basis reports it as the one error and
    // leaves its BMENGE at 0.
    const qint64 noParcel = data.clubCharge(5, Year, 5000, "3", "3"); // a lease row without parcel in DETAIL

    BasisStepResult result;
    {
        db::Transaction t(db());
        // Only the cost types 2300 and 5000 are chosen. The preset 1000 still gets a standard row,
        // with its own price of 7.
        result = ApplyClubBasis(t, 5, Year, {2300, 5000}, {QDate(2024, 5, 1), true, true});
        t.commit();
    }
    EXPECT_EQ(result.errors, QStringList{QStringLiteral("Bei Pachtsumme Flurstücks-ID in Spalte Detail unbekannt!")});
    EXPECT_EQ(data.value("B", "select BMENGE as B from T_VE_SOLL where ID_VE = 5 and ID_KA = 2300").toMoney(), money("1"));
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_VE_SOLL where ID_VE = 5 and ID_KA = 2300").toMoney(), money("65"));
    EXPECT_EQ(data.value("G", "select GBETRAG as G from T_VE_SOLL where ID_VE = 5 and ID_KA = 2300").toMoney(), money("65.00"));
    // The chosen lease type also sets the parcel row, to the same 1200 × 0.15 = 180.00 as the
    // lease computation.
    EXPECT_EQ(data.value("G", "select GBETRAG as G from T_VE_SOLL where ID_FL = 71").toMoney(), money("180.00"));
    EXPECT_EQ(row(noParcel, "BMENGE").toMoney(), money("0"));
    // 1000 not chosen: its standard row was made with the federation's price and left so.
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_VE_SOLL where ID_VE = 5 and ID_KA = 1000").toMoney(), money("7"));
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_KA = 6100")), 0);

    // Nothing chosen: the rows stay, the standard rows are not made twice.
    const int rows = data.count(QStringLiteral("T_VE_SOLL"));
    db::Transaction t(db());
    // With nothing chosen, no row is set. The later count shows that the standard rows already
    // there are not made a second time, and 2300 keeps its 65.
    EXPECT_EQ(ApplyClubBasis(t, 5, Year, {}, {QDate(2024, 5, 1), true, true}).rowsSet, 0);
    t.commit();
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL")), rows);
    EXPECT_EQ(data.value("E", "select EBETRAG as E from T_VE_SOLL where ID_VE = 5 and ID_KA = 2300").toMoney(), money("65"));
}

TEST_F(ClubChargesTest, AClubWithoutBasisIsSkippedAndKeepsWhatWasEntered)
{
    // There is no basis row for club 5 yet, so both chosen types are skipped under the message
    // naming KGV 5.
    preset(1000, "0", "7");
    preset(2300, "0", "0");
    // Entered by hand: 24 active members at 8.40.
    const qint64 entered = data.clubCharge(5, Year, 1000, "24", "8.4");

    BasisStepResult result;
    {
        db::Transaction t(db());
        result = ApplyClubBasis(t, 5, Year, {1000, 2300}, {QDate(2024, 5, 1), true, true});
        t.commit();
    }
    EXPECT_EQ(result.skipped, QStringLiteral("Keine Abrechnungsgrundlage für KGV 5 im Jahr 2024"));
    EXPECT_EQ(result.rowsSet, 0);
    // The hand-entered 24 × 8.4 = 201.60 stays untouched while the club is skipped.
    EXPECT_EQ(row(entered, "BMENGE").toMoney(), money("24"));
    EXPECT_EQ(row(entered, "EBETRAG").toMoney(), money("8.4"));
    EXPECT_EQ(row(entered, "GBETRAG").toMoney(), money("201.60"));
    // The missing standard row was still made, with the federation's values.
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_VE = 5 and ID_KA = 2300")), 1);

    // A basis that is there counts its empty values as 0.
    ExecuteIBSQL(db(), "insert into T_VE_ABR_BASIS (ID_VE, JAHR, ANZAKTIV, VB_BEITRAG_AKTIV) values (5, ?, 30, null)", {Year});
    {
        db::Transaction t(db());
        result = ApplyClubBasis(t, 5, Year, {1000}, {QDate(2024, 5, 1), true, true});
        t.commit();
    }
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(row(entered, "BMENGE").toMoney(), money("30"));
    EXPECT_EQ(row(entered, "EBETRAG").toMoney(), money("0"));
}

// Adding a basis for a year that already has one throws, but it leaves the first row in place.
// That row starts with ANZAKTIV 0.
TEST_F(ClubChargesTest, TheBasisOfAClubIsAddedOncePerYear)
{
    data.club(6);
    {
        db::Transaction t(db());
        AddClubBasis(t, 5, Year);
        EXPECT_THROW(AddClubBasis(t, 5, Year), Error);
        EXPECT_TRUE(HasClubBasis(t, 5, Year));
        EXPECT_FALSE(HasClubBasis(t, 5, Year + 1));
        t.commit();
    }
    EXPECT_EQ(data.value("A", "select ANZAKTIV as A from T_VE_ABR_BASIS where ID_VE = 5 and JAHR = ?", {Year}).toMoney(),
              money("0"));
    // The query comes as SQL text and its bound parameters, run here in a read-only transaction.
    // Club 5 now has a basis, so only club 6 is listed.
    const BoundSelect without = ClubsWithoutBasisQuery(Year);
    db::Transaction t(db(), db::Transaction::Mode::ReadOnly);
    db::Statement statement(t, without.sql);
    db::ResultSet rows = statement.open(without.params);
    QList<int> clubs;
    while (rows.next())
        clubs << rows.value(0).toInt();
    t.commit();
    EXPECT_EQ(clubs, QList<int>{6});
}

// --- Runs over the clubs ---------------------------------------------------------------------------

TEST_F(ClubChargesTest, FederationRecomputesAllClubsAndStopsWhereACostTypeIsRefused)
{
    // Each club gets one member, so 1000 counts 1 at 2, giving 2.00. In club 7, 3333 is refused,
    // which stops the run before the 6000 row c3.
    data.club(6);
    data.club(7);
    costType(3333, "P");
    for (int ve : {5, 6, 7})
        data.member(100 + ve, ve);
    const qint64 a = data.clubCharge(5, Year, 1000, "0", "2");
    const qint64 b = data.clubCharge(6, Year, 1000, "0", "2");
    const qint64 c1 = data.clubCharge(7, Year, 1000, "0", "2");
    data.clubCharge(7, Year, 3333, "0", "2");
    const qint64 c3 = data.clubCharge(7, Year, 6000, "1", "2"); // after the refused one: not reached
    ExecuteIBSQL(db(), "update T_VE_SOLL set GBETRAG = 99 where ID_SOLL = ?", {c3});

    QList<int> seen;
    // Progress is reported before each club, so done runs 0, 1, 2 with a total of 3. The callback
    // returns true on every call.
    const ClubChargeRunResult run = RecomputeAllClubs(db(), Year, {}, {}, [&](int done, int total) {
        EXPECT_EQ(total, 3);
        seen << done;
        return true;
    });
    // Stopped at club 7, the run still counts all three clubs, and the rows computed before the
    // refusal keep 2.00.
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.clubs, 3);
    EXPECT_EQ(seen, (QList<int>{0, 1, 2}));
    for (qint64 id : {a, b, c1})
        EXPECT_EQ(row(id, "GBETRAG").toMoney(), money("2.00")) << id;
    EXPECT_EQ(row(c3, "GBETRAG").toMoney(), money("99"));

    // Marked cost types: only open rows of those.
    ExecuteIBSQL(db(), "update T_VE_SOLL set RENR = '240000601', BMENGE = 0 where ID_SOLL = ?", {b});
    const ClubChargeRunResult marked = RecomputeAllClubs(db(), Year, {6000});
    EXPECT_FALSE(marked.stopped);
    EXPECT_EQ(marked.rows, 1);
    EXPECT_EQ(row(c3, "GBETRAG").toMoney(), money("2.00"));
    EXPECT_EQ(row(b, "BMENGE").toMoney(), money("0"));
}

// A federation office keeps its clubs' member counts, not their members: every count is 0,
// and the run says so and where the counts come from instead of reporting success.
TEST_F(ClubChargesTest, ARunThatComputesOnlyZeroAmountsSaysSoAndPointsToTheClubsBasis)
{
    // Neither club has any members, so every count is 0 and each of the four rows comes out at 0
    // despite the preset prices.
    data.club(6);
    preset(1000, "0", "12.50");
    preset(1100, "0", "6.00");
    for (int ve : {5, 6})
        for (int idKa : {1000, 1100})
            data.clubCharge(ve, Year, idKa, "0", "0");
    QStringList protocol;
    const ClubChargeRunResult run =
        RecomputeAllClubs(db(), Year, {}, [&](const QString& line) { protocol << line; });
    EXPECT_EQ(run.rows, 4);
    EXPECT_TRUE(run.allZero());
    // Both the summary and the last protocol line carry the zero notice and name the two dialog
    // entries.
    for (const QString& text : {run.summary(), protocol.last()}) {
        EXPECT_TRUE(text.contains("alle mit dem Betrag 0,00")) << text.toStdString();
        EXPECT_TRUE(text.contains("„Für vorhandene Soll-Positionen Werte aus Mitgliederdaten ermitteln“")) << text.toStdString();
        EXPECT_TRUE(text.contains("„Solldaten für Verein ermitteln“")) << text.toStdString();
    }
    EXPECT_FALSE(run.summary().contains("4 Sollstellungen bei 2 Vereinen berechnet."));

    // One member with an amount: the usual summary, nothing said about zeros.
    member(105, "A");
    QStringList second;
    const ClubChargeRunResult counted = RecomputeAllClubs(db(), Year, {}, [&](const QString& line) { second << line; });
    EXPECT_FALSE(counted.allZero());
    EXPECT_EQ(counted.summary(), "4 Sollstellungen bei 2 Vereinen berechnet.");
    EXPECT_FALSE(second.join('\n').contains("Betrag 0,00"));
}

// 100000000000 × 100000 is 1e16, which lies outside the allowed range. The error must leave the
// huge row's earlier total and text untouched.
TEST_F(ClubChargesTest, AProductOutsideTheRangeStopsTheRunAndWritesNothing)
{
    data.club(6);
    data.member(106, 6);
    const qint64 first = data.clubCharge(5, Year, 6000, "1", "2");
    const qint64 huge = data.clubCharge(6, Year, 6000, "1", "2");
    ExecuteIBSQL(db(), "update T_VE_SOLL set GBETRAG = 7, TEXT = 'vorher' where ID_SOLL in (?, ?)", {first, huge});
    ExecuteIBSQL(db(), "update T_VE_SOLL set BMENGE = 100000000000, EBETRAG = 100000 where ID_SOLL = ?", {huge});
    // Computing the marked rows runs in one transaction, so the first row is rolled back along
    // with the huge one. The run over all clubs keeps club 5, done before club 6 fails, at 1 × 2 =
    // 2.00.
    for (const bool all : {false, true}) {
        try {
            if (all)
                RecomputeAllClubs(db(), Year, {});
            else
                RecomputeClubRows(db(), {first, huge});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Betrag außerhalb des zulässigen Bereichs");
        }
        EXPECT_EQ(row(huge, "GBETRAG").toMoney(), money("7")) << all;
        EXPECT_EQ(row(huge, "TEXT").toString(), "vorher") << all;
        if (!all)
            EXPECT_EQ(row(first, "GBETRAG").toMoney(), money("7")) << "one transaction for the marked rows";
        else
            EXPECT_EQ(row(first, "GBETRAG").toMoney(), money("2.00")) << "the club before is done";
    }
}

TEST_F(ClubChargesTest, DeletingOpenChargesKeepsInvoicedOnesAndFollowsTheLevyGroup)
{
    data.club(6);
    // The group list of club 6 is written in capitals and ends with a comma. It is matched below
    // by a group passed in lower case with trailing spaces.
    ExecuteIBSQL(db(), "update T_VEREINE set UGRUPPE = 'WEST,NORD,' where ID_VE = 6");
    data.clubCharge(5, Year, 6000, "1", "2");
    data.clubCharge(6, Year, 6000, "1", "2");
    const qint64 invoiced = data.clubCharge(6, Year, 6000, "1", "2", QStringLiteral("240000601"));
    data.clubCharge(6, Year - 1, 6000, "1", "2");
    {
        db::Transaction t(db());
        // Only club 6's open row of the year is deleted. Its invoiced row and its row of the
        // previous year stay, and club 5, which lists no group, is untouched.
        EXPECT_EQ(DeleteOpenClubCharges(t, Year, {6000}, QStringLiteral("nord  ")), 1);
        t.commit();
    }
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_VE = 5")), 1);
    db::Transaction t(db());
    // With no group, every club's open rows of 6000 for the year are deleted, so club 5's row
    // goes. That leaves only the invoiced row and the previous year's row.
    EXPECT_EQ(DeleteOpenClubCharges(t, Year, {6000}), 1);
    t.commit();
    EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL")), 2);
    EXPECT_EQ(row(invoiced, "RENR").toString(), QStringLiteral("240000601"));
}

// The levy group is an item of a club's group list as a whole, wherever it stands and however
// the list is spaced or cased: "A" is no item of "BA," or "AB,", so those clubs keep their
// open charges (before, every list containing "A," lost them).
TEST_F(ClubChargesTest, DeletingAtALevyGroupHitsOnlyTheClubsListingThatGroup)
{
    // Each case is a club of its own with one open 6000 row. hit says whether the group "a " must
    // delete it. An empty list and a null list never match.
    const struct {
        int club;
        const char* groups;
        bool hit;
    } cases[] = {
        {11, "A,", true},       {12, "A,NORD,", true}, {13, "NORD,A,WEST,", true}, {14, "NORD,A,", true},
        {15, "nord, a ,", true}, {16, "BA,", false},    {17, "AB,NORD,", false},    {18, "NORD,BA,CA,", false},
        {19, "", false},         {20, nullptr, false},
    };
    int hits = 0;
    for (const auto& c : cases) {
        data.club(c.club);
        ExecuteIBSQL(db(), "update T_VEREINE set UGRUPPE = ? where ID_VE = ?",
                     {c.groups ? Value(QString::fromLatin1(c.groups)) : Value(), c.club});
        data.clubCharge(c.club, Year, 6000, "1", "2");
        hits += c.hit;
    }
    db::Transaction t(db());
    // The number deleted must equal the number of hits, so no club outside the hit cases loses a
    // row.
    EXPECT_EQ(DeleteOpenClubCharges(t, Year, {6000}, QStringLiteral("a ")), hits);
    t.commit();
    for (const auto& c : cases)
        EXPECT_EQ(data.count(QStringLiteral("T_VE_SOLL where ID_VE = ?"), {c.club}), c.hit ? 0 : 1)
            << "groups " << (c.groups ? c.groups : "NULL");
}

TEST_F(ClubChargesTest, ClubOfThirtyMembersGetsThirtyInvoicesOnceAndArchivedNone)
{
    // Member 31 is archived. Each member has two charges: 30 + 4.5 = 34.5 per invoice.
    for (int mg = 1; mg <= 31; ++mg) {
        data.member(mg, 5, {}, mg == 31 ? QStringLiteral("J") : QStringLiteral("N"));
        data.memberCharge(mg, Year, 1010, "1", "30");
        data.memberCharge(mg, Year, 2000, "1", "4.5");
    }
    InvoiceWriter writer(db(), test::keyNumbering());
    // Thirty members are billed with one invoice each, two positions per invoice, and thirty
    // distinct invoice numbers. The archived member gets none.
    const InvoiceRunResult run = writer.invoiceMembers(5, Year, ChargeScope::Year, QDate(2024, 3, 1));
    EXPECT_EQ(run.invoices(), 30);
    EXPECT_EQ(run.positions(), 60);
    EXPECT_TRUE(run.failures().isEmpty());
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where SUMME = 34.5")), 30);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF where ID_MG = 31")), 0);
    EXPECT_EQ(data.count(QStringLiteral("(select distinct RENR from T_VE_REKOPF) D")), 30);
    // The second run over the same scope writes no invoices, and the table still holds thirty, so
    // charges already billed are not billed again.
    const InvoiceRunResult again = writer.invoiceMembers(5, Year, ChargeScope::Year, QDate(2024, 3, 1));
    EXPECT_EQ(again.invoices(), 0);
    EXPECT_EQ(data.count(QStringLiteral("T_VE_REKOPF")), 30);
}

} // namespace
} // namespace qel
