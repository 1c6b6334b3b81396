// The rules of the member charge computation, case by case, over a data source in memory.

#include "ChargeFixture.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::charges;
using qel::test::ChargeFixture;
using qel::test::m;

namespace {

// One expected stored row: the plot id (0 when the row is not tied to a plot), and the quantity
// and unit price as decimal strings turned into Money by m().
struct Written {
    int idPz;
    const char* quantity;
    const char* price;
};

// Checks the number of rows with ASSERT before the loop, so a wrong count stops the test before
// indexing past stored. Each row is then compared by plot, quantity and price in storing order.
void expectRows(const ChargeFixture& f, const std::vector<Written>& expected, const std::string& label)
{
    ASSERT_EQ(f.stored.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.stored[i].record.idPz, expected[i].idPz) << label << " row " << i;
        EXPECT_EQ(f.stored[i].record.bm, m(expected[i].quantity)) << label << " row " << i;
        EXPECT_EQ(f.stored[i].record.ep, m(expected[i].price)) << label << " row " << i;
    }
}

} // namespace

// Every case computes a row with quantity 3 and price 30 on a fresh fixture. The quantity 3 is
// never kept. For example, 1001 for a non-exempt "A" gives one row per plot at quantity 1 and the
// member price 5, while the exempt case gives quantity 0 at the row price of 30.
TEST(ChargeEngine, ContributionMatrixByStatusAndExemption)
{
    struct Case {
        const char* status;
        bool exempt;
        int ka;
        std::vector<Written> rows;
    };
    // Row price 30; member prices 1001: 5, 1020: 0.10, 1120: 0.20, 1220: 0.05; plots 11 (300.5 m²), 12 (250 m²).
    const std::vector<Case> cases = {
        {"A", false, 1000, {{0, "1", "30"}}},
        {"A", true, 1000, {{0, "1", "30"}}},
        {"A", false, 1010, {{0, "1", "30"}}},
        {"A", true, 1010, {{0, "0", "30"}}},
        {"A", false, 1001, {{11, "1", "5"}, {12, "1", "5"}}},
        {"A", true, 1001, {{11, "0", "30"}, {12, "0", "30"}}},
        {"A", false, 1020, {{11, "300.5", "0.10"}, {12, "250", "0.10"}}},
        {"A", true, 1020, {{11, "0", "30"}, {12, "0", "30"}}},
        {"P", false, 1000, {{0, "0", "30"}}},
        {"P", false, 1010, {{0, "0", "30"}}},
        {"P", false, 1001, {{11, "1", "5"}, {12, "1", "5"}}},
        {"P", false, 1100, {{0, "1", "30"}}},
        {"P", true, 1100, {{0, "1", "30"}}},
        {"P", true, 1110, {{0, "0", "30"}}},
        {"P", false, 1120, {{11, "300.5", "0.20"}, {12, "250", "0.20"}}},
        {"A", false, 1120, {{11, "0", "30"}, {12, "0", "30"}}},
        {"E", false, 1200, {{0, "1", "30"}}},
        {"E", true, 1210, {{0, "0", "30"}}},
        {"E", false, 1220, {{11, "300.5", "0.05"}, {12, "250", "0.05"}}},
        {"E", false, 1020, {{11, "0", "30"}, {12, "0", "30"}}},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.memberFacts.status = QString::fromLatin1(c.status);
        f.memberFacts.bbefreit = c.exempt;
        // Member prices by cost type. Cost types with no entry here keep the row's price.
        f.prices = {{1001, m("5")}, {1020, m("0.10")}, {1120, m("0.20")}, {1220, m("0.05")}};
        // Plot id 11 has the plot number "12" and the attachment " a " with blanks. The per-plot
        // test shows this trimmed to "12a".
        f.plot(11, QStringLiteral("12"), "300.5", QStringLiteral(" a "));
        f.plot(12, QStringLiteral("14"), "250");
        ASSERT_TRUE(f.compute(f.row(c.ka, "3", "30")).ok);
        expectRows(f, c.rows, std::string(c.status) + (c.exempt ? " befreit " : " ") + std::to_string(c.ka));
    }
}

// The stored text already ends in the plot-12 suffix. The engine strips it back to "Beitrag je m²"
// and appends each plot's suffix once, so plot 14, which has no attachment, gets a trailing blank.
TEST(ChargeEngine, PerPlotRowsCarryTheirPlotAndAreWrittenOnce)
{
    ChargeFixture f;
    f.prices = {{1020, m("0.1234")}};
    f.plot(11, QStringLiteral("12"), "300.5", QStringLiteral(" a "));
    f.plot(12, QStringLiteral("14"), "250");
    // The stored text of a per-plot row carries the suffix: it is not doubled.
    ASSERT_TRUE(f.compute(f.row(1020, "1", "1", QStringLiteral("Beitrag je m² für Parzelle 12 a"))).ok);
    ASSERT_EQ(f.stored.size(), 2u);
    EXPECT_EQ(f.stored[0].text(), QStringLiteral("Beitrag je m² für Parzelle 12 a"));
    EXPECT_EQ(f.stored[0].record.parzellen, QStringLiteral("12a"));
    EXPECT_EQ(f.stored[0].record.garten, QStringLiteral("12"));
    EXPECT_EQ(f.stored[0].record.att, QStringLiteral("a"));
    EXPECT_EQ(f.stored[1].text(), QStringLiteral("Beitrag je m² für Parzelle 14 "));
    EXPECT_EQ(f.stored[1].record.parzellen, QStringLiteral("14"));
    // 300.5 × 0.1234 = 37.0817 → 37.08; 250 × 0.1234 = 30.85
    EXPECT_EQ(f.stored[0].record.total(), m("37.08"));
    EXPECT_EQ(f.stored[1].record.total(), m("30.85"));
}

TEST(ChargeEngine, MemberWithoutPlotsGetsTheRowAsRead)
{
    ChargeFixture f;
    // Without plots, a per-plot cost type leaves the row as read: quantity 2, price 1.5 and no
    // plot.
    ASSERT_TRUE(f.compute(f.row(1020, "2", "1.5")).ok);
    expectRows(f, {{0, "2", "1.5"}}, "ohne Parzellen");
}

TEST(ChargeEngine, YearIsAppendedOnceAndRerunsGiveTheSameText)
{
    struct Case {
        int ka;
        QString stored;
        QString expected;
    };
    // A trailing year without a comma ("Beitrag 2024") becomes ", 2024". Texts that already carry
    // the year, including one with a plot suffix, come back unchanged.
    const std::vector<Case> cases = {
        {1000, QStringLiteral("Beitrag"), QStringLiteral("Beitrag, 2024")},
        {1000, QStringLiteral("Beitrag, 2024"), QStringLiteral("Beitrag, 2024")},
        {1000, QStringLiteral("Beitrag 2024"), QStringLiteral("Beitrag, 2024")},
        {6400, QStringLiteral("Arbeitsstunden: (Gutschrift), 2024"), QStringLiteral("Arbeitsstunden: (Gutschrift), 2024")},
        {4050, QStringLiteral("GSA öffentl. GSA vom FA < Summe GSA Parz., 2024 für Parzelle 3 "),
         QStringLiteral("GSA öffentl. GSA vom FA < Summe GSA Parz., 2024 für Parzelle 3 ")},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->appendJahr = true;
        // Due hours of 5 against 8 done, and a public-area sum equal to the club total of 10.
        // These settings let 6400 and 4050 produce their single row in each case.
        f.settings->sollPflichtstunden = m("5");
        f.hours.done = m("8");
        f.facts.gsaOccupiedSum = m("10");
        f.settings->gsaGes = m("10");
        f.plot(3, QStringLiteral("3"), "100");
        ASSERT_TRUE(f.compute(f.row(c.ka, "1", "0", c.stored)).ok);
        ASSERT_EQ(f.stored.size(), 1u) << c.stored.toStdString();
        EXPECT_EQ(f.stored[0].text(), c.expected) << c.stored.toStdString();
    }
}

TEST(ChargeEngine, LockedAttachmentStaysInFront)
{
    struct Case {
        QString stored;
        int ka;
        QString expected;
    };
    // The text up to "***" is kept with the blanks before the stars reduced to one, and what
    // follows the stars is dropped. With no stars, or nothing before them, the attachment becomes
    // empty.
    const std::vector<Case> cases = {
        {QStringLiteral("Vereinbarung vom 1.3.   *** alter Text"), 1000, QStringLiteral("Vereinbarung vom 1.3. ***")},
        {QStringLiteral("Vereinbarung vom 1.3. ***"), 7000, QStringLiteral("Vereinbarung vom 1.3. ***")},
        {QStringLiteral("alter Text ohne Sperre"), 1000, QString()},
        {QStringLiteral("*** nur Sterne"), 1000, QString()},
        {QStringLiteral("Abrede ***"), 6300, QStringLiteral("Abrede ***")},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        auto r = f.row(c.ka, "1", "10");
        r.anhang = c.stored;
        ASSERT_TRUE(f.compute(r).ok);
        ASSERT_EQ(f.stored.size(), 1u);
        EXPECT_EQ(f.stored[0].record.anhang, c.expected) << c.stored.toStdString();
    }
    // With a computed attachment the locked text comes first, then a line break.
    ChargeFixture f;
    // Plot 5 has premiums, so cost type 2520 builds its own attachment. The locked text comes
    // first, then a CRLF, then the insurance number.
    f.premiums[5].anzHv = 3;
    f.premiums[5].hvBeitrag = m("15");
    f.plot(5, QStringLiteral("5"), "300").versnr = QStringLiteral("V-1");
    auto r = f.row(2520, "1", "2");
    r.anhang = QStringLiteral("Sonderfall ***\r\nalt");
    ASSERT_TRUE(f.compute(r).ok);
    ASSERT_EQ(f.stored.size(), 1u);
    EXPECT_TRUE(f.stored[0].record.anhang.startsWith(QStringLiteral("Sonderfall ***\r\nVersicherungsnummer: \tV-1")))
        << f.stored[0].record.anhang.toStdString();
}

TEST(ChargeEngine, ClubCostTypesByCalculationKind)
{
    struct Case {
        const char* kind;
        QString zahlart;
        QString email;
        const char* quantity;
        QString zusatz;
    };
    // The plots are: 1 with electricity, 2 with electricity and water, and 3 virtual with water.
    // "W" counts 2 because plots 2 and 3 have water, and "G" counts all three plots. "M" sums only
    // 1000.5 + 500 = 1500.5, leaving the virtual 50 m² out. Payment type and email are compared
    // without regard to case or blanks.
    const std::vector<Case> cases = {
        {"S", {}, {}, "2", QStringLiteral("Berechnung für 2 Parzelle(n) mit Stromanschluss")},
        {"W", {}, {}, "2", QStringLiteral("Berechnung für 2 Parzelle(n) mit Wasseranschluss")},
        {"L", QStringLiteral("Überweisung"), {}, "1", QStringLiteral("Berechnung für 1 Mitglieder ohne Lastschrifteinzug")},
        {"L", QStringLiteral("lastschrift"), {}, "0", QString()},
        {"A", {}, QStringLiteral("   "), "1", QStringLiteral("Berechnung für 1 Mitglieder ohne EMailadresse")},
        {"A", {}, QStringLiteral("a@kgv.de"), "0", QString()},
        {"P", {}, {}, "2", QStringLiteral("Berechnung für 2 Parzelle(n)")},
        {"B", {}, {}, "2", QStringLiteral("Berechnung für 2 Parzelle(n)")},
        {"G", {}, {}, "3", QStringLiteral("Berechnung für 3 Parzelle(n)")},
        {"M", {}, {}, "1500.5", QStringLiteral("Für Gesamtfläche von 2 Parzellen , 1.500,5 m²")},
        {"E", {}, {}, "1", QString()},
        {"F", {}, {}, "7", QString()},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.memberFacts.zahlart = c.zahlart;
        f.memberFacts.email = c.email;
        auto& p1 = f.plot(1, QStringLiteral("1"), "1000.5");
        p1.elt = true;
        auto& p2 = f.plot(2, QStringLiteral("2"), "500");
        p2.elt = true;
        p2.wasser = true;
        auto& p3 = f.plot(3, QStringLiteral("3"), "50");
        p3.kl = QStringLiteral("V");
        p3.wasser = true;
        auto r = f.row(6050, "7", "2.5");
        r.typ = QStringLiteral("U");
        r.berechnungsart = QString::fromLatin1(c.kind);
        ASSERT_TRUE(f.compute(r).ok) << c.kind;
        ASSERT_EQ(f.stored.size(), 1u) << c.kind;
        EXPECT_EQ(f.stored[0].record.bm, m(c.quantity)) << c.kind;
        EXPECT_EQ(f.stored[0].record.zusatz, c.zusatz) << c.kind;
        // The calculation kind changes only the quantity and the additional text. The row price of
        // 2.5 stays in every case.
        EXPECT_EQ(f.stored[0].record.ep, m("2.5")) << c.kind;
    }
    // One plot: the text of a single plot's area.
    ChargeFixture f;
    // For a single plot, the text shows its area to one decimal (312.25 becomes "312,3"). The
    // total uses the full area: 780.625 rounds to 780.63.
    f.plot(1, QStringLiteral("1"), "312.25");
    auto r = f.row(6050, "7", "2.5");
    r.typ = QStringLiteral("U");
    r.berechnungsart = QStringLiteral("M");
    ASSERT_TRUE(f.compute(r).ok);
    EXPECT_EQ(f.stored[0].record.zusatz, QStringLiteral("Entsprechend der Parzellenfläche von 312,3 m²"));
    EXPECT_EQ(f.stored[0].record.total(), m("780.63")); // 312.25 × 2.5 = 780.625
}

TEST(ChargeEngine, CostTypesThatCannotBeComputedStopTheRun)
{
    {
        ChargeFixture f;
        // An unknown cost type fails the run with the message shown, and nothing is stored.
        const RowOutcome outcome = f.compute(f.row(4711));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, QStringLiteral("Die ID_KA 4711 ist unzulässig!\nDie Berechnung wird abgebrochen."));
        EXPECT_TRUE(f.stored.empty());
    }
    {
        ChargeFixture f;
        auto r = f.row(6050);
        // A club cost type of type "U" with no calculation kind cannot be computed. The message
        // names the member.
        r.typ = QStringLiteral("U");
        const RowOutcome outcome = f.compute(r);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("ID_KA 6050 bei Mitglied mit der ID_MG 7 kann nicht berechnet werden!")));
    }
    {
        ChargeFixture f;
        // Removes the fixture's settings, so the run stops with the missing-settings message.
        f.settings.reset();
        const RowOutcome outcome = f.compute(f.row(1000));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Keine Abrechnungseinstellungen für Verein und Jahr gefunden.")));
        EXPECT_TRUE(f.stored.empty());
    }
    {
        // Electricity without the consumption computation set.
        ChargeFixture f;
        EXPECT_FALSE(f.compute(f.row(8300)).ok);
        EXPECT_TRUE(f.stored.empty());
    }
}

// The flag switches the insurance flags and the payment exemption together. Cost type 6000 sums
// 300 + 250.5 = 550.5 when the unit is m², whatever its case or blanks, and leaves out the virtual
// plot. With "Stk" it keeps the row's 4.
TEST(ChargeEngine, MemberDataCharges)
{
    struct Case {
        int ka;
        const char* unit;
        bool flag;
        const char* quantity;
        const char* price;
        QString zusatz;
    };
    // Row: quantity 4, price 12.5; plots 300 + 250.5 m² (and a virtual one).
    const std::vector<Case> cases = {
        {1300, "Stk", false, "1", "12.5", {}},
        {2000, "Stk", true, "1", "12.5", {}},
        {2000, "Stk", false, "0", "12.5", {}},
        {2200, "Stk", true, "1", "12.5", {}},
        {2400, "Stk", false, "0", "12.5", {}},
        {6000, "m²", false, "550.5", "12.5", QStringLiteral("Umlage für Gesamtfläche von 2 Parzellen ")},
        {6000, " M² ", false, "550.5", "12.5", QStringLiteral("Umlage für Gesamtfläche von 2 Parzellen ")},
        {6000, "Stk", false, "4", "12.5", {}},
        {6100, "Stk", false, "3", "12.5", {}},
        {6100, "Stk", true, "3", "0", QStringLiteral("(zahlungsbefreit)")},
        {7000, "", false, "1", "48.1235", {}},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.memberFacts.unfallv = f.memberFacts.haftpflichtv = f.memberFacts.rechtsschutzv = c.flag;
        f.memberFacts.zbefreit = c.flag;
        // Cost type 6100 takes the quantity 3 from here. The open amount 48.12345 becomes the 7000
        // price, stored as 48.1235.
        f.newspapers = 3;
        f.open = m("48.12345");
        f.plot(1, QStringLiteral("1"), "300");
        f.plot(2, QStringLiteral("2"), "250.5");
        f.plot(3, QStringLiteral("3"), "99").kl = QStringLiteral("V");
        auto r = f.row(c.ka, "4", "12.5");
        r.me = QString::fromUtf8(c.unit);
        ASSERT_TRUE(f.compute(r).ok) << c.ka;
        ASSERT_EQ(f.stored.size(), 1u) << c.ka;
        EXPECT_EQ(f.stored[0].record.bm, m(c.quantity)) << c.ka << " " << c.unit;
        EXPECT_EQ(f.stored[0].record.ep, m(c.price)) << c.ka;
        EXPECT_EQ(f.stored[0].record.zusatz, c.zusatz) << c.ka;
    }
}

TEST(ChargeEngine, TotalsAreRoundedToCentsHalfAwayFromZero)
{
    struct Case {
        const char* quantity;
        const char* price;
        const char* total;
    };
    // Worked values: 3 × 0.3333 = 0.9999 gives 1.00; −2.5 × 0.01 = −0.025 gives −0.03, away from
    // zero; 0.5 × 0.0099 = 0.00495 gives 0.00; 250.75 × 0.4567 = 114.517525 gives 114.52.
    const std::vector<Case> cases = {
        {"3", "0.3333", "1.00"}, {"1", "12.345", "12.35"}, {"1", "12.3445", "12.34"},
        {"-2.5", "0.01", "-0.03"}, {"0.5", "0.0099", "0.00"}, {"250.75", "0.4567", "114.52"},
    };
    for (const Case& c : cases) {
        ChargeRecord r;
        r.bm = m(c.quantity);
        r.ep = m(c.price);
        EXPECT_EQ(r.total(), m(c.total)) << c.quantity << " x " << c.price;
    }
}

TEST(ChargeEngine, WorkHours)
{
    struct Case {
        int ka;
        const char* done;
        const char* price;
        bool exempt;
        const char* quantity;
        const char* code;
        QString text;
    };
    // 10 hours are due.
    const std::vector<Case> cases = {
        {6300, "6", "15", false, "4", "Z", QStringLiteral("Arbeitsstunden")},
        {6300, "6.5", "0", false, "3.5", "Z", QStringLiteral("Arbeitsstunden")},
        {6300, "6", "15", true, "0", "Z", QStringLiteral("Arbeitsstunden")},
        // Enough hours: no missing hours, so no code.
        {6300, "12", "15", false, "0", "", QStringLiteral("Arbeitsstunden")},
        {6300, "10", "15", false, "0", "", QStringLiteral("Arbeitsstunden")},
        {6400, "12", "0", false, "-2", "G", QStringLiteral("Arbeitsstunden: (Gutschrift)")},
        {6400, "12.25", "8", false, "-2.25", "B", QStringLiteral("Arbeitsstunden: (Vergütet)")},
        {6400, "6", "8", false, "0", "", QStringLiteral("Arbeitsstunden")},
        {6400, "10", "0", false, "0", "", QStringLiteral("Arbeitsstunden")},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->sollPflichtstunden = m("10");
        f.memberFacts.arbbefreit = c.exempt;
        f.hours.done = m(c.done);
        // A rerun of a surplus row starts from its stored text.
        ASSERT_TRUE(f.compute(f.row(c.ka, "1", c.price, QStringLiteral("Arbeitsstunden: (Gutschrift)"))).ok);
        ASSERT_EQ(f.stored.size(), 1u);
        const auto& r = f.stored[0].record;
        EXPECT_EQ(r.bm, m(c.quantity)) << c.ka << " " << c.done;
        EXPECT_EQ(r.znr, QString::fromLatin1(c.code)) << c.ka << " " << c.done;
        EXPECT_EQ(f.stored[0].text(), c.text) << c.ka << " " << c.done;
        EXPECT_EQ(r.zusatz, QStringLiteral("für 2024"));
        // Without a period in the settings, the fixture records no start date for the hours read.
        EXPECT_FALSE(f.hoursFrom.isValid());
    }
    // With a period in the settings the hours of the period count.
    ChargeFixture f;
    // With a period set, the hours are read for that period and the additional text shows both
    // dates.
    f.settings->azPfstundenVon = QDate(2024, 3, 1);
    f.settings->azPfstundenBis = QDate(2024, 11, 30);
    ASSERT_TRUE(f.compute(f.row(6300)).ok);
    EXPECT_EQ(f.hoursFrom, QDate(2024, 3, 1));
    EXPECT_EQ(f.hoursTo, QDate(2024, 11, 30));
    EXPECT_EQ(f.stored[0].record.zusatz, QStringLiteral("von 01.03.2024 bis 30.11.2024"));
}

TEST(ChargeEngine, ArbourInsuranceDetailed)
{
    // Only plot 5 has premiums: a base of 12.5 with the half-year marker "J", 3 × 15, 2 × 7 and 4
    // × 10. Plot 6 has none.
    const auto setUp = [](ChargeFixture& f) {
        auto& p = f.plot(5, QStringLiteral("5"), "300", QStringLiteral("b"));
        p.versnr = QStringLiteral("LV-77");
        p.abschlussdatum = QDate(2020, 4, 1);
        f.plot(6, QStringLiteral("6"), "280");
        InsurancePremiums& a = f.premiums[5];
        a.hjBeitrag = QStringLiteral("J");
        a.grundbeitrag = m("12.5");
        a.anzHv = 3;
        a.hvBeitrag = m("15");
        a.anzHvInv = 0;
        a.hvInvBeitrag = m("0");
        a.glasBeitrag = m("0");
        a.anzGwHaus = 2;
        a.gwBeitrag = m("7");
        a.anzZv[1] = 4;
        a.beitragZv[1] = m("10");
        a.gesBeitrag = m("44.5");
    };
    struct Case {
        int ka;
        bool asTotal;
        std::vector<Written> rows;
    };
    // Counts times unit price reproduce the premiums: 15 / 3 = 5, 7 / 2 = 3.5 and 10 / 4 = 2.5.
    // Plot 6, without premiums, gets quantity 0 at the row price, or 1 × 0 for the base. With the
    // total setting, 2500 gives the whole 44.5, and 2510 keeps the row's 2 × 9.99 for each plot.
    const std::vector<Case> cases = {
        {2510, false, {{5, "1", "12.5"}, {6, "1", "0"}}},
        {2520, false, {{5, "3", "5"}, {6, "0", "9.99"}}},
        {2530, false, {{5, "0", "9.99"}, {6, "0", "9.99"}}},
        {2540, false, {{5, "0", "0"}, {6, "0", "0"}}},
        {2550, false, {{5, "2", "3.5"}, {6, "0", "9.99"}}},
        {2571, false, {{5, "4", "2.5"}, {6, "0", "9.99"}}},
        {2500, false, {{5, "2", "9.99"}, {6, "2", "9.99"}}},
        {2500, true, {{5, "1", "44.5"}, {6, "1", "0"}}},
        {2510, true, {{5, "2", "9.99"}, {6, "2", "9.99"}}},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        setUp(f);
        f.settings->lvAlsSumme = c.asTotal;
        ASSERT_TRUE(f.compute(f.row(c.ka, "2", "9.99", QStringLiteral("Grundbeitrag"))).ok);
        expectRows(f, c.rows, "LV " + std::to_string(c.ka) + (c.asTotal ? " Summe" : ""));
    }
    ChargeFixture f;
    setUp(f);
    // Plot 5, whose premiums carry the marker "J", keeps the "/Halbjahr" text. Plot 6 gets the
    // plain base text. The attachment holds the insurance number and the closing date.
    ASSERT_TRUE(f.compute(f.row(2510, "1", "1", QStringLiteral("Grundbeitrag/Halbjahr für Parzelle 5 b"))).ok);
    EXPECT_EQ(f.stored[0].text(), QStringLiteral("Grundbeitrag/Halbjahr für Parzelle 5 b"));
    EXPECT_EQ(f.stored[1].text(), QStringLiteral("Grundbeitrag für Parzelle 6 "));
    EXPECT_EQ(f.stored[0].record.anhang, QStringLiteral("Versicherungsnummer: \tLV-77\r\nAbschlussdatum : \t01.04.2020"));
    EXPECT_EQ(f.stored[0].record.parzellen, QStringLiteral("5b"));
}

TEST(ChargeEngine, ArbourInsuranceSimpleAndNotActivated)
{
    ChargeFixture f;
    f.settings->abrmodusLv = QStringLiteral("E");
    f.plot(5, QStringLiteral("5"), "300");
    // In mode "E", cost type 2500 writes one row for plot 5 at the simple premium of 38.4 with the
    // insured sum in the attachment. The row's plot list stays empty.
    f.simple[5] = {m("12000"), m("38.4")};
    ASSERT_TRUE(f.compute(f.row(2500, "2", "9")).ok);
    expectRows(f, {{5, "1", "38.4"}}, "einfach");
    EXPECT_EQ(f.stored[0].record.anhang, QStringLiteral("Versicherungssumme: 12.000,00 €"));
    EXPECT_TRUE(f.stored[0].record.parzellen.isEmpty());

    ChargeFixture other;
    other.settings->abrmodusLv = QStringLiteral("E");
    other.plot(5, QStringLiteral("5"), "300");
    ASSERT_TRUE(other.compute(other.row(2510, "2", "9")).ok);
    // In the simple mode, the partial cost type 2510 keeps the row as read, with no plot.
    expectRows(other, {{0, "2", "9"}}, "einfach, Teilbeitrag");

    ChargeFixture off;
    // With default settings, cost type 2560 is written with quantity 0 and the text "Nicht
    // aktiviert".
    ASSERT_TRUE(off.compute(off.row(2560, "1", "9")).ok);
    expectRows(off, {{0, "0", "9"}}, "nicht aktiviert");
    EXPECT_EQ(off.stored[0].text(), QStringLiteral("Nicht aktiviert"));
}

TEST(ChargeEngine, PropertyTaxFormulasAndArbourLimit)
{
    struct Case {
        int ka;
        bool calc;
        const char* arbour;
        bool liableParcel;
        QString currency;
        const char* quantity;
        const char* price;
    };
    // 400 m², land value 10, rate A 300, rate B 500, factors 1; limit 24 m²; by hand A 7.77, B 8.88.
    const std::vector<Case> cases = {
        {4000, true, "20", true, QStringLiteral("EUR"), "1", "1.9879"},   // 216 × 6 / 1000 × 3 = 3.888 / 1.95583
        {4000, true, "20", true, QStringLiteral("DM"), "1", "3.888"},
        {4000, true, "24", true, QStringLiteral("EUR"), "1", "1.9879"},   // the limit belongs to A
        {4000, true, "24.5", true, QStringLiteral("EUR"), "0", "0"},
        {4000, true, "24.5", false, QStringLiteral("EUR"), "1", "1.9879"},
        {4000, false, "24.5", true, QStringLiteral("EUR"), "1", "7.77"},
        {4100, true, "24", true, QStringLiteral("EUR"), "0", "0"},
        {4100, true, "24.5", true, QStringLiteral("EUR"), "1", "102.2584"}, // Int(400 × 10 / 100) × 5 = 200 / 1.95583
        {4100, true, "24.5", true, QStringLiteral("DM"), "1", "200"},
        {4100, true, "30", false, QStringLiteral("EUR"), "0", "0"},
        {4100, false, "10", false, QStringLiteral("EUR"), "1", "8.88"},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->calcGsa = f.settings->calcGsb = c.calc;
        f.settings->limFlaecheLaube = m("24");
        auto& p = f.plot(1, QStringLiteral("1"), "400");
        p.lflaeche = m(c.arbour);
        p.gsbPflichtig = c.liableParcel;
        p.gemarkung = QStringLiteral("Lindenau");
        p.gsa = m("7.77");
        p.gsb = m("8.88");
        DistrictRates rates;
        rates.found = true;
        rates.bodenwert = m("10");
        rates.hebesatzA = m("300");
        rates.hebesatzB = m("500");
        f.rates[QStringLiteral("Lindenau")] = rates;
        ASSERT_TRUE(f.compute(f.row(c.ka, "5", "5"), c.currency).ok);
        expectRows(f, {{1, c.quantity, c.price}}, std::to_string(c.ka) + " Laube " + c.arbour);
    }
}

TEST(ChargeEngine, PropertyTaxOfASecondPlotIsItsOwn)
{
    ChargeFixture f;
    f.settings->calcGsb = true;
    f.settings->limFlaecheLaube = m("24");
    auto& first = f.plot(1, QStringLiteral("1"), "400");
    // The first plot, above the limit and liable, gets B. The second plot, under the limit, gets 0
    // from its own values rather than inheriting the first plot's. The virtual plot writes no row.
    first.lflaeche = m("30");
    first.gsbPflichtig = true;
    first.gemarkung = QStringLiteral("Lindenau");
    auto& second = f.plot(2, QStringLiteral("2"), "400");
    second.lflaeche = m("10");
    second.gemarkung = QStringLiteral("Lindenau");
    f.plot(3, QStringLiteral("3"), "400").kl = QStringLiteral("V");
    DistrictRates rates;
    rates.found = true;
    rates.bodenwert = m("10");
    rates.hebesatzB = m("500");
    f.rates[QStringLiteral("Lindenau")] = rates;
    ASSERT_TRUE(f.compute(f.row(4100, "1", "1")).ok);
    expectRows(f, {{1, "1", "102.2584"}, {2, "0", "0"}}, "zweite Parzelle");
    // Without a district the rates are 0: the computed tax is 0.
    ChargeFixture none;
    // With no district, the rates are 0, so the quantity stays 1 at price 0, and the protocol
    // notes the missing district.
    none.settings->calcGsa = true;
    none.plot(1, QStringLiteral("1"), "400");
    ASSERT_TRUE(none.compute(none.row(4000, "1", "1")).ok);
    expectRows(none, {{1, "1", "0"}}, "ohne Gemarkung");
    EXPECT_TRUE(none.protocol.contains(QStringLiteral("Gemarkung fehlt, Grundsteuer kann nicht berechnet werden")));
}

TEST(ChargeEngine, PropertyTaxOfThePublicArea)
{
    struct Case {
        const char* clubTax;
        const char* memberPrice;
        const char* sum;
        int occupied;
        const char* quantity;
        const char* price;
        bool suffix;
    };
    // The share is (club tax − sum of occupied plots) / occupied plots, for example (100 − 40) /
    // 12 = 5. When the club tax does not exceed the sum, every plot gets 0 and the text gets the
    // suffix.
    const std::vector<Case> cases = {
        {"100", "0", "40", 12, "1", "5", false},
        {"0", "100", "33.3333", 7, "1", "9.52", false}, // 66.6667 / 7 = 9.5238
        {"100", "0", "100", 12, "0", "0", true},
        {"90", "0", "100", 12, "0", "0", true},
        {"100", "0", "40", 0, "1", "60", false},         // no occupied plot counts as one
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->gsaGes = m(c.clubTax);
        f.prices[4050] = m(c.memberPrice);
        f.facts.gsaOccupiedSum = m(c.sum);
        f.facts.occupiedPlots = c.occupied;
        f.plot(1, QStringLiteral("1"), "400");
        f.plot(2, QStringLiteral("2"), "300");
        ASSERT_TRUE(f.compute(f.row(4050, "1", "1", QStringLiteral("GSA öffentl."))).ok);
        expectRows(f, {{1, c.quantity, c.price}, {2, c.quantity, c.price}}, std::string("4050 ") + c.clubTax);
        // The club figures are read once per compute, even though two plot rows are written.
        EXPECT_EQ(f.factsRead, 1);
        EXPECT_EQ(f.stored[0].text().contains(QStringLiteral(" GSA vom FA < Summe GSA Parz.")), c.suffix);
    }
}

TEST(ChargeEngine, LeaseOfThePlots)
{
    struct Case {
        const char* mode;
        std::vector<Written> rows;
    };
    // Mode "F" takes each plot's own lease, "P" the member price of 0.3, and any other mode the
    // row price of 0.9. The virtual plot gets no row, so a member with only a virtual plot gets
    // nothing.
    const std::vector<Case> cases = {
        {"F", {{1, "300", "0.25"}, {2, "250.5", "0.3333"}}},
        {"P", {{1, "300", "0.3"}, {2, "250.5", "0.3"}}},
        {"X", {{1, "300", "0.9"}, {2, "250.5", "0.9"}}},
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->modusPachtzins = QString::fromLatin1(c.mode);
        f.prices[5000] = m("0.3");
        f.plot(1, QStringLiteral("1"), "300").epacht = m("0.25");
        f.plot(2, QStringLiteral("2"), "250.5").epacht = m("0.3333");
        f.plot(3, QStringLiteral("3"), "100").kl = QStringLiteral("V");
        ASSERT_TRUE(f.compute(f.row(5000, "1", "0.9")).ok);
        expectRows(f, c.rows, std::string("Pacht ") + c.mode);
    }
    ChargeFixture onlyVirtual;
    onlyVirtual.plot(3, QStringLiteral("3"), "100").kl = QStringLiteral("V");
    ASSERT_TRUE(onlyVirtual.compute(onlyVirtual.row(5000, "1", "0.9")).ok);
    EXPECT_TRUE(onlyVirtual.stored.empty());
}

TEST(ChargeEngine, LeaseOfThePublicArea)
{
    struct Case {
        const char* leaseMode;
        const char* publicMode;
        const char* parcelArea;
        const char* occupiedArea;
        int occupied;
        int members;
        const char* quantity;
        const char* price;
    };
    // Member: two plots of 300 and 200 m²; parcels lease 0.50/m² on average, occupied plots 0.40/m².
    const std::vector<Case> cases = {
        {"F", "M", "6000", "5000", 20, 10, "100", "1"},      // (3000 - 2000) / 1000 = 1.00 per m²
        {"F", "G", "6000", "5000", 20, 10, "100", "1"},      // 2 plots × 1000 / 20
        {"F", "P", "6000", "5000", 20, 10, "100", "1"},      // 1000 × 500 / 5000
        {"F", "P", "6000", "4800", 20, 10, "125", "0.9"},    // 1200 × 500 / 4800; (3000 - 1920) / 1200
        {"P", "G", "6000", "5000", 20, 10, "100", "0.6"},    // flat price stays
        {"F", "X", "6000", "5000", 20, 10, "3", "2"},        // another mode keeps the row
        {"F", "M", "5000", "5000", 20, 10, "0", "0"},        // no public area: no share, no division
        {"F", "G", "4000", "5000", 20, 10, "3", "0"},        // parcels smaller than the plots
        {"F", "G", "6000", "0", 0, 0, "3", "0"},             // no occupied plot
    };
    for (const Case& c : cases) {
        ChargeFixture f;
        f.settings->modusPachtzins = QString::fromLatin1(c.leaseMode);
        f.settings->modusPachtzinsOeff = QString::fromLatin1(c.publicMode);
        f.prices[5200] = m("0.6");
        f.facts.parcelArea = m(c.parcelArea);
        // The lease totals are the areas times 0.5 and 0.4, rounded to 4 decimals; for example,
        // 6000 m² gives 3000. The member's plots cover 300 + 200 = 500 m².
        f.facts.parcelLease = m(c.parcelArea).timesRounded(m("0.5"), 4);
        f.facts.occupiedArea = m(c.occupiedArea);
        f.facts.occupiedLease = m(c.occupiedArea).timesRounded(m("0.4"), 4);
        f.facts.occupiedPlots = c.occupied;
        f.facts.membersWithPlots = c.members;
        f.plot(1, QStringLiteral("1"), "300");
        f.plot(2, QStringLiteral("2"), "200");
        ASSERT_TRUE(f.compute(f.row(5200, "3", "2")).ok);
        expectRows(f, {{0, c.quantity, c.price}}, std::string("öffentl. ") + c.leaseMode + c.publicMode + " " + c.parcelArea);
    }
    ChargeFixture f;
    f.settings->modusPachtzinsOeff = QStringLiteral("M");
    // Aggregate order as in the loop above: parcel area, parcel lease, occupied area, occupied
    // lease, occupied plots and members with plots, then one more Money left empty.
    f.facts = {m("6000"), m("3000"), m("5000"), m("2000"), 20, 10, Money()};
    f.plot(1, QStringLiteral("1"), "300");
    f.plot(2, QStringLiteral("2"), "200", QStringLiteral("a"));
    ASSERT_TRUE(f.compute(f.row(5200, "3", "2")).ok);
    // The plot list joins number and attachment per plot with ", ". The attachment explains the
    // 1000 / 10 = 100 m² share.
    EXPECT_EQ(f.stored[0].record.parzellen, QStringLiteral("1, 2a"));
    EXPECT_EQ(f.stored[0].record.anhang,
              QStringLiteral("Gesamtfläche Verein:        \t6.000 m²\r\nFläche aller belegten Parzellen: \t5.000 m²\r\n"
                             "Fläche öffentl. Bereich: \t1.000 m²\r\nAnzahl Mitglieder mit Parz.:\t10\r\n"
                             "Berechnung je Mitglied:  \t1.000/10 = 100,00 m²"));
}

TEST(ChargeEngine, SettingsSignatureAndPrintFlag)
{
    ChargeFixture f;
    f.memberFacts.bbefreit = true;
    f.settings->hzWasser = true;
    ASSERT_TRUE(f.compute(f.row(1000, "1", "1")).ok);
    // befreit, lease F, insurance D, public G, advance modes O/O, HZ water J, energy N, total N,
    // status A, not exempt from paying, no calculation kind.
    EXPECT_EQ(f.stored[0].signature, QStringLiteral("JFDGOOJNNAN "));
    // The print flag DA is written as "J".
    EXPECT_EQ(f.stored[0].record.da, QStringLiteral("J"));
}

TEST(ChargeEngine, EachCostTypeOfAYearIsComputedOnceAndInvoicedOnesAreLeft)
{
    ChargeFixture f;
    f.prices = {{1020, m("0.1")}};
    f.plot(11, QStringLiteral("12"), "300");
    f.plot(12, QStringLiteral("14"), "250");
    auto a = f.row(1020, "1", "1");
    // Both rows are cost type 1020 and differ only in ID_SOLL and plot. The cost type is computed
    // once for the year, giving one row per plot (2), not 4. The invoiced row is skipped.
    auto b = a;
    b.idSoll = 99;
    b.idPz = 12;
    auto invoiced = f.row(1000, "1", "30");
    invoiced.renr = QStringLiteral("R-1");
    ChargeRunOptions options;
    ChargeEngine engine(f, options);
    ASSERT_TRUE(engine.computeRows(f.idVe, {a, b, invoiced}, f).ok);
    EXPECT_EQ(f.stored.size(), 2u);
    EXPECT_EQ(engine.rowsWritten(), 2);
}

TEST(ChargeEngine, BaseTextTakesOffWhatTheComputationAppended)
{
    // BaseText removes the computed endings ("/Halbjahr", ", 2024", the plot suffix and the ":
    // (…)" hours marker). It keeps a different year, and a text that is nothing but the year.
    EXPECT_EQ(BaseText(QStringLiteral("Grundbeitrag/Halbjahr, 2024 für Parzelle 5 b"), 2024), QStringLiteral("Grundbeitrag"));
    EXPECT_EQ(BaseText(QStringLiteral("Arbeitsstunden: (Vergütet), 2024"), 2024), QStringLiteral("Arbeitsstunden"));
    EXPECT_EQ(BaseText(QStringLiteral("Beitrag 2023"), 2024), QStringLiteral("Beitrag 2023"));
    EXPECT_EQ(BaseText(QStringLiteral("2024"), 2024), QStringLiteral("2024"));
}

TEST(ChargeEngine, ProtocolExplainsTheAmounts)
{
    ChargeFixture f;
    f.memberFacts.idMg = 7;
    f.plot(11, QStringLiteral("12"), "300.5", QStringLiteral("a"));
    ASSERT_TRUE(f.compute(f.row(1020, "1", "1")).ok);
    // With no member price for 1020, the protocol records the missing price, then the plot line
    // with the area in German format (300,50) and the price 0,00.
    EXPECT_TRUE(f.protocol.contains(QStringLiteral("<<<<<<<<<<<< Berechnung Kostenart 1020 >>>>>>>>>>>>")));
    EXPECT_TRUE(f.protocol.contains(QStringLiteral("Preis fehlt für Kostenart 1020, Jahr: 2024 bei Mitglied: 7")));
    EXPECT_TRUE(f.protocol.contains(QStringLiteral("Beitrag für Garten 12 a Fläche 300,50  0,00")));

    ChargeFixture zero;
    zero.memberFacts.status = QStringLiteral("P");
    ASSERT_TRUE(zero.compute(zero.row(1010, "1", "30")).ok);
    // For status "P", cost type 1010 gets quantity 0, as in the contribution matrix, and the
    // protocol says so.
    EXPECT_TRUE(zero.protocol.contains(QStringLiteral("Bezugsmenge f. Mitglied ID 7 und Kostenart 1010 ist 0")));
}

TEST(ChargeEngine, LongTextsAreCutWhereTheyAreStored)
{
    ChargeFixture f;
    f.plot(11, QStringLiteral("12"), "300");
    const QString longText(78, QLatin1Char('x'));
    // Cost type 5000 appends text to the 78 characters, and the stored result is cut to 80
    // characters with the original text still at its start.
    ASSERT_TRUE(f.compute(f.row(5000, "1", "1", longText)).ok);
    ASSERT_EQ(f.stored.size(), 1u);
    EXPECT_EQ(f.stored[0].text().size(), 80);
    EXPECT_TRUE(f.stored[0].text().startsWith(longText));
}
