// Electricity and water charges computed from a fixture of plots, meters and readings: every
// quantity and price to the cent, with the rows written, the plots replaced and the meters
// whose zero readings are closed.

#include "billing/charges/MediaCharges.h"

#include <gtest/gtest.h>

#include <map>

namespace qel::charges {
namespace {

// Tests a media charge computation against FixtureData, an in-memory MediaChargeData, by checking
// the rows, protocol text, replaced plots, closed readings and outcomes that computeMember
// returns. Every test starts from plot 31 (garden "12", addition "a") owned by member 123, adds
// meters, readings and prices, then builds a computation with calculator() or directly and asks it
// for one member and cost type at a time. LossTest adds club totals for the loss kinds, and
// FixtureData counts calls to the four club-wide queries so a test can check how often one
// computation object reads them. m parses a decimal literal into Money and dereferences the
// optional unchecked, so it must only get valid literals.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// One reading of a meter: its date and the states before and after as decimal text for m;
// openReadings charges after minus before.
struct Reading {
    QDate date;
    const char* before;
    const char* after;
};

// Plots, meters and readings in memory; counts the club-wide reads.
class FixtureData : public MediaChargeData {
public:
    // A meter on plot idPz with its name, in-use flag, credit as text and its readings; plotMeters
    // and openReadings find it by plot and name.
    struct Meter {
        int idPz;
        QString meter;
        bool inUse;
        const char* credit;
        std::vector<Reading> readings;
    };

    std::map<int, MediaPlot> plots;       // by ID_PZ
    std::map<int, std::vector<int>> owned; // member -> plots
    std::vector<int> vacant;
    std::vector<Meter> meters;
    std::map<std::pair<int, int>, Money> prices; // (member, cost type)
    // Keyed by (plot, meter); lastInvoicedConsumption ignores its member argument.
    std::map<std::pair<int, QString>, Money> lastInvoiced;
    Money subTotal;
    // Empty by default, so mainMeterTotal returns nullopt unless a test sets it.
    std::optional<Money> mainTotal;
    LossPreset preset;
    int connected = 0;
    // Read with operator[], so a plot without an entry reports a default Money and gains an entry.
    std::map<int, Money> plotUse;
    // Counts calls to subMeterTotal, lossPreset, mainMeterTotal and connectedPlots only;
    // plotConsumption is per plot and not counted.
    int clubReads = 0;

    // Overwrites any plot with the same ID, but appends the ID to its list each time, so adding a
    // plot twice lists it twice; owner 0 makes it vacant.
    void plot(int idPz, const QString& garden, const QString& addition, int owner = 0)
    {
        plots[idPz] = {idPz, garden, addition};
        if (owner)
            owned[owner].push_back(idPz);
        else
            vacant.push_back(idPz);
    }

    QString consumptionUnit(Medium) override { return {}; }
    // operator[] gives an unknown member an empty list, so such a member has no plots; the medium
    // is ignored.
    std::vector<MediaPlot> memberPlots(Medium, int idMg) override
    {
        std::vector<MediaPlot> result;
        for (int idPz : owned[idMg])
            result.push_back(plots[idPz]);
        return result;
    }
    // Every vacant plot in the order added, whatever the medium and member.
    std::vector<MediaPlot> vacantPlots(Medium, int) override
    {
        std::vector<MediaPlot> result;
        for (int idPz : vacant)
            result.push_back(plots[idPz]);
        return result;
    }
    // Meters in the order of the meters vector; garden and addition come from the plot map, which
    // gains a default entry for an unknown plot.
    std::vector<PlotMeter> plotMeters(Medium, int idPz) override
    {
        std::vector<PlotMeter> result;
        for (const Meter& meter : meters) {
            if (meter.idPz == idPz)
                result.push_back({meter.meter, meter.inUse, m(meter.credit), plots[idPz].garden, plots[idPz].addition});
        }
        return result;
    }
    // The date filter applies only when both bounds are valid, so default settings let every
    // reading through; each result has first field 0 and consumption after minus before.
    std::vector<MeterReading> openReadings(Medium, int idPz, const QString& meter, const QDate& from,
                                           const QDate& to) override
    {
        std::vector<MeterReading> result;
        for (const Meter& candidate : meters) {
            if (candidate.idPz != idPz || candidate.meter != meter)
                continue;
            for (const Reading& reading : candidate.readings) {
                if (from.isValid() && to.isValid() && (reading.date < from || reading.date > to))
                    continue;
                result.push_back({0, reading.date, m(reading.before), m(reading.after), m(reading.after) - m(reading.before)});
            }
        }
        return result;
    }
    // Priced by (member, cost type) only; the third argument is ignored and a missing pair gives
    // nullopt.
    std::optional<Money> memberPrice(int idMg, int idKa, int) override
    {
        const auto found = prices.find({idMg, idKa});
        return found == prices.end() ? std::nullopt : std::optional<Money>(found->second);
    }
    std::optional<Money> lastInvoicedConsumption(int, int idPz, const QString& meter) override
    {
        const auto found = lastInvoiced.find({idPz, meter});
        return found == lastInvoiced.end() ? std::nullopt : std::optional<Money>(found->second);
    }
    // The first meter on the plot with inUse set; with none in use the result is an empty QString.
    QString advanceMeter(Medium, int idPz) override
    {
        for (const Meter& meter : meters) {
            if (meter.idPz == idPz && meter.inUse)
                return meter.meter;
        }
        return {};
    }
    // Returns the same total for any medium, member and dates.
    Money subMeterTotal(Medium, int, const QDate&, const QDate&) override
    {
        ++clubReads;
        return subTotal;
    }
    LossPreset lossPreset(Medium, int, int) override
    {
        ++clubReads;
        return preset;
    }
    std::optional<Money> mainMeterTotal(Medium, int, const QDate&, const QDate&) override
    {
        ++clubReads;
        return mainTotal;
    }
    int connectedPlots(Medium, int) override
    {
        ++clubReads;
        return connected;
    }
    Money plotConsumption(Medium, int, int idPz, const QDate&, const QDate&) override { return plotUse[idPz]; }
};

// A calendar-2024 billing period; the advance tests pass a percentage and mode "B" when the
// advance is to be based on the last invoiced consumption, while the default mode "O" uses open
// readings.
MediaSettings period(int advancePercent = 0, const QString& advanceMode = QStringLiteral("O"))
{
    return {QDate(2024, 1, 1), QDate(2024, 12, 31), false, advancePercent, advanceMode};
}

class MediaChargeTest : public ::testing::Test {
protected:
    MediaChargeTest()
    {
        data.plot(31, QStringLiteral("12"), QStringLiteral("a"), 123);
    }

    // Returns a new computation on the shared data each call, so club reads and acceptNegativeLoss
    // hold only for the object returned.
    MediaChargeComputation calculator(MediaSettings electricity = period(), MediaSettings water = period())
    {
        return MediaChargeComputation(data, 7, 2024, electricity, water);
    }

    static std::vector<Money> quantities(const MediaChargeResult& result)
    {
        std::vector<Money> list;
        for (const MediaChargeRow& row : result.rows)
            list.push_back(row.quantity);
        return list;
    }

    FixtureData data;
};

// Both plots belong to member 123, so each gets one row with quantity 1 and is replaced, even
// though neither has a meter.
TEST_F(MediaChargeTest, FlatAndFixedChargesAreOneUnitPerPlotAtTheMembersPrice)
{
    data.plot(32, QStringLiteral("13"), QString(), 123);
    data.prices[{123, 8000}] = m("12.5");
    data.prices[{123, 9200}] = m("7.1234");
    auto calc = calculator();
    const MediaChargeResult flat = calc.computeMember({123, 8000, QStringLiteral("A")});
    ASSERT_EQ(flat.rows.size(), 2u);
    EXPECT_EQ(flat.rows[0], (MediaChargeRow{8000, 31, QStringLiteral("12"), QStringLiteral("a"), {}, m("1"), m("12.5"), {}}));
    EXPECT_EQ(flat.rows[1].idPz, 32);
    EXPECT_EQ(flat.replacedPlots, (std::vector<int>{31, 32}));
    EXPECT_TRUE(flat.protocol.contains(QStringLiteral("Stromgeld: Menge=1, Betrag aus MG-Soll 12,50")));

    const MediaChargeResult fixed = calc.computeMember({123, 9200, QStringLiteral("A")});
    ASSERT_EQ(fixed.rows.size(), 2u);
    // The row keeps the price to four places while the protocol shows it rounded to two, 7.1234 as
    // 7,12.
    EXPECT_EQ(fixed.rows[0].unitPrice, m("7.1234"));
    EXPECT_TRUE(fixed.protocol.contains(QStringLiteral("Wasser Fixkosten: Menge=1, Betrag aus MG-Soll 7,12")));
}

TEST_F(MediaChargeTest, ConsumptionIsChargedPerMeterAcrossAMeterChange)
{
    // The old meter was read out and replaced in June; the new one counts from 0.
    data.meters = {{31, QStringLiteral("E-OLD"), false, "0", {{QDate(2024, 6, 15), "1000.5", "1120.75"}}},
                   {31, QStringLiteral("E-NEW"), true, "0",
                    {{QDate(2024, 6, 15), "0", "0"}, {QDate(2024, 12, 1), "0", "80.1234"}}}};
    // The price is per unit for both meters: E-OLD gets 1120.75 − 1000.5 = 120.25 and E-NEW gets
    // 80.1234 − 0 plus the zero starting reading.
    data.prices[{123, 8300}] = m("0.3125");
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 8300, QStringLiteral("A")});
    ASSERT_EQ(result.outcome, MediaChargeResult::Outcome::Done);
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].meter, QStringLiteral("E-OLD"));
    EXPECT_EQ(result.rows[0].quantity, m("120.25"));
    EXPECT_EQ(result.rows[0].unitPrice, m("0.3125"));
    EXPECT_EQ(result.rows[0].quantity.timesRounded(result.rows[0].unitPrice, 2), m("37.58")); // 37.578125
    EXPECT_EQ(result.rows[1].meter, QStringLiteral("E-NEW"));
    EXPECT_EQ(result.rows[1].quantity, m("80.1234"));
    EXPECT_EQ(result.rows[1].quantity.timesRounded(result.rows[1].unitPrice, 2), m("25.04")); // 25.0385625
    // Both meters have consumption, so neither has its zero readings closed.
    EXPECT_TRUE(result.closedReadings.empty());
    EXPECT_EQ(result.rows[0].attachment,
              QStringLiteral("Ablesungen für Zähler: E-OLD\r\n 15.06.2024  Stand alt/neu: \t1.000,50 kWh \t1.120,75 kWh"));
    EXPECT_TRUE(result.protocol.contains(
        QStringLiteral("Stromverbrauch: Menge 120,25 aus Ablesungszeitraum 01.01.2024 - 31.12.2024, Betrag aus MG-Soll 0,3125")));
}

TEST_F(MediaChargeTest, ReadingsOutsideThePeriodAreNotCharged)
{
    // The reading of 2023-12-31 lies before the period and is dropped by openReadings, leaving
    // 62.5 − 50 = 12.5 and an attachment listing only the October reading.
    data.meters = {{31, QStringLiteral("W1"), true, "0",
                    {{QDate(2023, 12, 31), "0", "50"}, {QDate(2024, 10, 1), "50", "62.5"}}}};
    data.prices[{123, 9300}] = m("2.5");
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 9300, QStringLiteral("A")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].quantity, m("12.5"));
    EXPECT_TRUE(result.rows[0].attachment.endsWith(QStringLiteral("\t50,00 m³ \t62,50 m³")));
}

TEST_F(MediaChargeTest, AMeterWithoutConsumptionWritesNoRowAndClosesItsZeroReadings)
{
    // E1 has no reading and E2 reads 10 to 10, so both count zero and are closed without a row;
    // only E3 charges 25 − 10 = 15.
    data.meters = {{31, QStringLiteral("E1"), true, "0", {}},
                   {31, QStringLiteral("E2"), true, "0", {{QDate(2024, 5, 1), "10", "10"}}},
                   {31, QStringLiteral("E3"), true, "0", {{QDate(2024, 5, 1), "10", "25"}}}};
    data.prices[{123, 8300}] = m("0.3");
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 8300, QStringLiteral("A")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].meter, QStringLiteral("E3"));
    EXPECT_EQ(result.closedReadings,
              (std::vector<ReadingsToClose>{{31, QStringLiteral("E1")}, {31, QStringLiteral("E2")}}));
    // The plot is still replaced though two of its three meters give no row.
    EXPECT_EQ(result.replacedPlots, (std::vector<int>{31}));
}

TEST_F(MediaChargeTest, VacantPlotsAreChargedToTheMemberWithStatusV)
{
    // Plots 40 and 41 have no owner and so are vacant; member 500 owns nothing.
    data.plot(40, QStringLiteral("40"), QString());
    data.plot(41, QStringLiteral("41"), QStringLiteral("b"));
    data.meters = {{40, QStringLiteral("E40"), true, "0", {{QDate(2024, 3, 1), "0", "33.3"}}},
                   {41, QStringLiteral("E41"), true, "0", {{QDate(2024, 3, 1), "0", "7"}}},
                   {31, QStringLiteral("E31"), true, "0", {{QDate(2024, 3, 1), "0", "99"}}}};
    data.prices[{500, 8320}] = m("0.4");
    data.prices[{123, 8320}] = m("0.4");
    struct Case {
        int member;
        const char* status;
        std::vector<Money> quantities;
        std::size_t closed;
    };
    // Member 500 with status V gets rows for the vacant plots in the order added, 33.3 then 7;
    // member 123 with status A gets no row for cost type 8320 and two closed readings.
    for (const Case& c : {Case{500, "V", {m("33.3"), m("7")}, 0}, Case{123, "A", {}, 2}}) {
        auto calc = calculator();
        const MediaChargeResult result = calc.computeMember({c.member, 8320, QString::fromLatin1(c.status)});
        EXPECT_EQ(quantities(result), c.quantities) << c.status;
        EXPECT_EQ(result.closedReadings.size(), c.closed) << c.status;
        for (const MediaChargeRow& row : result.rows)
            EXPECT_NE(row.idPz, 31) << "the member's own plot is not vacant";
    }
}

TEST_F(MediaChargeTest, TheAdvanceIsCutToWholeCurrencyUnitsPerMeterAndSummedPerPlot)
{
    struct Case {
        const char* name;
        MediaSettings settings;
        std::vector<const char*> consumption; // open consumption per meter
        std::vector<const char*> invoiced;    // last invoiced consumption per meter
        const char* price;
        const char* advance;
    };
    // Advance = price × consumption × percent, cut down to whole units per meter: 0.30 × 1234 ×
    // 50% = 185.10 → 185; in mode B the basis is the last invoice, 0.2999 × 70.5 = 21.14295 → 21,
    // and without an invoice it is 0.
    const std::vector<Case> cases = {
        {"open readings", period(50), {"1234"}, {}, "0.30", "185"},              // 185.10
        {"two meters", period(50), {"1234", "999.99"}, {}, "0.30", "334"},       // 185 + 149 (149.9985)
        {"last invoice", period(100, QStringLiteral("B")), {"5"}, {"70.5"}, "0.2999", "21"}, // 21.14295
        {"no basis", period(50, QStringLiteral("B")), {"100"}, {}, "0.30", "0"},
        {"zero percent", period(0), {"1234"}, {}, "0.30", "0"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so meters and invoices of one case cannot reach the next.
        FixtureData fixture;
        fixture.plot(31, QStringLiteral("12"), QStringLiteral("a"), 123);
        for (std::size_t i = 0; i < c.consumption.size(); ++i) {
            const QString meter = QStringLiteral("E%1").arg(i + 1);
            // Only E1 is in use, so it is the advance meter that carries the single row holding
            // the sum for the whole plot.
            fixture.meters.push_back({31, meter, i == 0, "0", {{QDate(2024, 6, 1), "0", c.consumption[i]}}});
            if (i < c.invoiced.size())
                fixture.lastInvoiced[{31, meter}] = m(c.invoiced[i]);
        }
        fixture.prices[{123, 8400}] = m(c.price);
        // Water keeps the plain period; only the electricity settings carry the advance.
        MediaChargeComputation calc(fixture, 7, 2024, c.settings, period());
        const MediaChargeResult result = calc.computeMember({123, 8400, QStringLiteral("A")});
        ASSERT_EQ(result.rows.size(), 1u) << c.name;
        EXPECT_EQ(result.rows[0].meter, QStringLiteral("E1")) << c.name;
        EXPECT_EQ(result.rows[0].quantity, m("1")) << c.name;
        EXPECT_EQ(result.rows[0].unitPrice, m(c.advance)) << c.name;
        EXPECT_TRUE(result.rows[0].attachment.startsWith(QStringLiteral("Vorschuss Strom für\r\nZähler E1: "))) << c.name;
        EXPECT_TRUE(result.rows[0].attachment.endsWith(QStringLiteral(" Vorschuss für alle Zähler der Parzelle ")
                                                       + m(c.advance).toString(2, QLatin1Char(',')) + QStringLiteral(" €")))
            << c.name;
    }
}

TEST_F(MediaChargeTest, TheCreditOfEachMeterIsChargedAsMinusOne)
{
    // W2 is neither in use nor holding a credit, yet the test expects a row for it as well, so
    // every meter on the plot is charged.
    data.meters = {{31, QStringLiteral("W1"), true, "15.5", {}}, {31, QStringLiteral("W2"), false, "0", {}}};
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 9600, QStringLiteral("A")});
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].quantity, m("-1"));
    EXPECT_EQ(result.rows[0].unitPrice, m("15.5"));
    EXPECT_EQ(result.rows[0].attachment, QStringLiteral("  Guthaben für Zähler: W1    Betrag: 15,50 €"));
    // Quantity −1 times the credit 15.5 gives −15.50 to the cent.
    EXPECT_EQ(result.rows[0].quantity.timesRounded(result.rows[0].unitPrice, 2), m("-15.5"));
}

TEST_F(MediaChargeTest, ConsumptionAndProportionalLossNeedTheBillingPeriod)
{
    data.meters = {{31, QStringLiteral("E1"), true, "0", {}}};
    struct Case {
        int idKa;
        const char* firstLine;
    };
    // Cost types 8300 and 9320 need the period for readings and 8510 for the proportional loss;
    // with default settings each stops with a message and writes no row.
    for (const Case& c : {Case{8300, "Kein korrekter Abrechnungszeitraum für Strom und Abrechnungsjahr eingegeben,"},
                          Case{8510, "Kein korrekter Abrechnungszeitraum für Strom eingegeben."},
                          Case{9320, "Kein korrekter Abrechnungszeitraum für Wasser und Abrechnungsjahr eingegeben,"}}) {
        // Resets the meters each case, so the assignment before the loop has no effect.
        data.meters = {{31, QStringLiteral("M1"), true, "0", {}}};
        // Plot 50 is added only for the water case, where the member has status V and so needs a
        // vacant plot with a meter; it stays vacant for the rest of the test.
        if (c.idKa == 9320)
            data.plot(50, QStringLiteral("50"), QString());
        data.meters.push_back({50, QStringLiteral("M50"), true, "0", {}});
        MediaSettings none;
        MediaChargeComputation calc(data, 7, 2024, none, none);
        const MediaChargeResult result = calc.computeMember({123, c.idKa, QStringLiteral("V")});
        EXPECT_EQ(result.outcome, MediaChargeResult::Outcome::Stopped) << c.idKa;
        EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.firstLine))) << c.idKa;
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("Bitte eingeben bei: Verein-Abrechnung-Abrechnungseinstellungen ")));
        EXPECT_TRUE(result.rows.empty());
    }
    // The flat loss does without.
    MediaSettings none;
    // After the loop plot 31 still has the single meter M1, so the flat loss gives exactly one row
    // even without a period.
    data.prices[{123, 8520}] = m("3");
    MediaChargeComputation calc(data, 7, 2024, none, none);
    EXPECT_EQ(calc.computeMember({123, 8520, QStringLiteral("A")}).rows.size(), 1u);
}

class LossTest : public MediaChargeTest {
protected:
    LossTest()
    {
        // Two meters on plot 31 test that loss rows are written per plot and not per meter.
        data.meters = {{31, QStringLiteral("E1"), true, "0", {}}, {31, QStringLiteral("E2"), true, "0", {}}};
        // The preset total of 10000 against the sub-meter total of 9000 leaves a loss of 1000
        // spread over 40 connected plots, with plot 31 using 900.
        data.preset = {true, false, m("0.25"), m("10000")};
        data.subTotal = m("9000");
        data.connected = 40;
        data.plotUse[31] = m("900");
        for (int idKa : {8500, 8510, 8520, 9500, 9510, 9520})
            data.prices[{123, idKa}] = m("0.25");
    }
};

TEST_F(LossTest, LossKindsWithPositiveLossGiveOneRowPerPlot)
{
    struct Case {
        int idKa;
        const char* main;
        const char* sub;
        const char* plot;
        const char* quantity;
    };
    // By consumption 1000 × 900 / 9000 = 100, per plot 1000 / 40 = 25, flat 1; the water cases
    // show the loss rounded to two places and the quantity to four.
    const std::vector<Case> cases = {
        {8500, "10000", "9000", "900", "100"},
        {8510, "10000", "9000", "900", "25"},
        {8520, "10000", "9000", "900", "1"},
        {9500, "1000.004", "333.333", "111.111", "222.2233"}, // 666.67 × 111.111 / 333.333
        {9510, "1000", "999.99", "0", "0.0003"},               // 0.01 / 40 = 0.00025
        {8500, "10000", "9000", "0", "0"},                     // no consumption on the plot
    };
    for (const Case& c : cases) {
        // Only these three inputs change per case; the connected count stays 40 and the price
        // 0.25.
        data.preset.total = m(c.main);
        data.subTotal = m(c.sub);
        data.plotUse[31] = m(c.plot);
        auto calc = calculator();
        const MediaChargeResult result = calc.computeMember({123, c.idKa, QStringLiteral("A")});
        ASSERT_EQ(result.outcome, MediaChargeResult::Outcome::Done) << c.idKa;
        // Both E1 and E2 sit on plot 31, yet only one row is written.
        ASSERT_EQ(result.rows.size(), 1u) << c.idKa << " once per plot, at its first meter";
        EXPECT_EQ(result.rows[0].meter, QStringLiteral("E1")) << c.idKa;
        EXPECT_EQ(result.rows[0].quantity, m(c.quantity)) << c.idKa << " " << c.main;
        EXPECT_EQ(result.rows[0].unitPrice, m("0.25")) << c.idKa;
    }
}

TEST_F(LossTest, TheShareAttachmentExplainsTheFigures)
{
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 8500, QStringLiteral("A")});
    ASSERT_EQ(result.rows.size(), 1u);
    // 900 of 9000 sub-metered kWh is 10.00 %, and 10 % of the 1000 kWh loss gives the 100 kWh
    // share.
    EXPECT_EQ(result.rows[0].attachment,
              QStringLiteral(" Verbr. lt. HZ:              \t\t\t10.000,00 kWh\r\n"
                             " Verbr. lt. UZ:              \t\t\t9.000,00 kWh\r\n"
                             " Schwund gesamt:             \t\t1.000,00 kWh\r\n"
                             " Verbrauch in dieser Parzelle: \t\t900,00 kWh\r\n"
                             " das sind 10,00 % des Gesamtverbrauch lt. UZ\r\n"
                             " Schwund: anteilig: \t\t\t100,00 kWh"));
    EXPECT_TRUE(result.protocol.contains(QStringLiteral("Schwundberechn., Schwund: 1000,00")));
}

TEST_F(LossTest, ClubWideSumsAreReadOncePerRun)
{
    // Ten more members, each owning one plot with one meter and a price for 8510, all computed on
    // one computation object.
    for (int member = 200; member < 210; ++member) {
        data.plot(member, QString::number(member), QString(), member);
        data.meters.push_back({member, QStringLiteral("Z%1").arg(member), true, "0", {}});
        data.prices[{member, 8510}] = m("0.25");
    }
    auto calc = calculator();
    for (int member = 200; member < 210; ++member)
        ASSERT_EQ(calc.computeMember({member, 8510, QStringLiteral("A")}).rows.size(), 1u);
    // mainMeterTotal is not among them because period() does not switch on main meters.
    EXPECT_EQ(data.clubReads, 3); // sub-meter total, preset, connected plots
}

TEST_F(LossTest, ANegativeLossAsksAndAfterYesWritesZeroForEveryPlot)
{
    // The sub-meter total exceeds the preset total of 10000 by 0.01, so the loss is −0.01.
    data.subTotal = m("10000.01");
    data.plot(32, QStringLiteral("13"), QString(), 123);
    data.meters.push_back({32, QStringLiteral("E9"), true, "0", {}});
    for (int idKa : {8500, 8510}) {
        // A fresh computation per cost type, so accepting the loss for 8500 does not carry over to
        // 8510.
        auto calc = calculator();
        const MediaChargeResult asked = calc.computeMember({123, idKa, QStringLiteral("A")});
        EXPECT_EQ(asked.outcome, MediaChargeResult::Outcome::NegativeLoss) << idKa;

        // Acceptance is kept on the object, so the same request on the same calc now finishes.
        calc.acceptNegativeLoss();
        const MediaChargeResult again = calc.computeMember({123, idKa, QStringLiteral("A")});
        ASSERT_EQ(again.outcome, MediaChargeResult::Outcome::Done) << idKa;
        // Both plots get their row with quantity 0 in place of the charge replaced.
        EXPECT_EQ(quantities(again), (std::vector<Money>{m("0"), m("0")})) << idKa;
        EXPECT_EQ(again.replacedPlots, (std::vector<int>{31, 32})) << idKa;
    }
    // The flat loss is charged whatever the loss is, without asking.
    auto calc = calculator();
    const MediaChargeResult flat = calc.computeMember({123, 8520, QStringLiteral("A")});
    EXPECT_EQ(flat.outcome, MediaChargeResult::Outcome::Done);
    // One flat row per plot, for plots 31 and 32.
    EXPECT_EQ(quantities(flat), (std::vector<Money>{m("1"), m("1")}));
}

TEST_F(LossTest, TheClubTotalComesFromMainMetersWhenSetAndAnAmbiguousPresetGivesNothing)
{
    MediaSettings mainMeters = period();
    mainMeters.totalFromMainMeters = true;
    // 9400 from the main meters less 9000 sub-metered leaves 400, spread over 40 plots as 10.
    data.mainTotal = m("9400");
    {
        MediaChargeComputation calc(data, 7, 2024, mainMeters, period());
        const MediaChargeResult result = calc.computeMember({123, 8510, QStringLiteral("A")});
        EXPECT_EQ(quantities(result), (std::vector<Money>{m("10")})); // 400 / 40
        EXPECT_TRUE(result.protocol.contains(QStringLiteral(" Gesamtverbrauch aus Hauptzählern: 9400,00")));
        EXPECT_TRUE(result.protocol.contains(QStringLiteral("Gesamtverbrauch ü. Hauptzähler")));
    }
    // This combination of the preset's two flags is reported as ambiguous; the computation warns
    // and takes a total of 0.
    data.preset = {false, true, {}, {}};
    {
        auto calc = calculator();
        const MediaChargeResult result = calc.computeMember({123, 8520, QStringLiteral("A")});
        EXPECT_EQ(result.warnings, QStringList{QStringLiteral("Abfrage mehrdeutig!")});
        EXPECT_TRUE(result.protocol.contains(QStringLiteral("Schwundberechn., Gesamtverbrauch 0,00 kWh")));
    }
}

TEST_F(MediaChargeTest, AMissingPriceIsLoggedAndCountsAsZero)
{
    // No price is set for member 123 and cost type 8300, so the row is written with a default
    // Money price and the gap is logged.
    data.meters = {{31, QStringLiteral("E1"), true, "0", {{QDate(2024, 2, 1), "0", "10"}}}};
    auto calc = calculator();
    const MediaChargeResult result = calc.computeMember({123, 8300, QStringLiteral("A")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].unitPrice, Money());
    EXPECT_TRUE(result.protocol.contains(QStringLiteral("Preis fehlt für Kostenart 8300, Jahr: 2024 bei Mitglied: 123")));
}

TEST_F(MediaChargeTest, APlotWithoutMetersGivesNothingAndOtherIdsAreNotMedia)
{
    auto calc = calculator();
    // Plot 31 has no meter in the base fixture, so these cost types give no row and, unlike the
    // flat charges, replace no plot.
    for (int idKa : {8300, 8400, 8500, 8600}) {
        const MediaChargeResult result = calc.computeMember({123, idKa, QStringLiteral("A")});
        EXPECT_EQ(result.outcome, MediaChargeResult::Outcome::Done);
        EXPECT_TRUE(result.rows.empty()) << idKa;
        EXPECT_TRUE(result.replacedPlots.empty()) << idKa;
    }
    // The boundary values on each side show that handles does not accept every cost type in
    // 8000–9999.
    for (int idKa : {8100, 8310, 9999, 7000, 10000})
        EXPECT_FALSE(MediaChargeComputation::handles(idKa)) << idKa;
    for (int idKa : {8000, 8320, 8600, 9000, 9520})
        EXPECT_TRUE(MediaChargeComputation::handles(idKa)) << idKa;
}

} // namespace
} // namespace qel::charges
