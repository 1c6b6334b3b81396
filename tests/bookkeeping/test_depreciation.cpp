// The depreciation schedule and the book value at a date, as tables of cases: exact to the
// cent, never below the memo value, and summing to the acquisition value minus the memo value.

#include "bookkeeping/Depreciation.h"
#include "bookkeeping/AssetSaving.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Parses the text with Money::parse and dereferences the result unchecked, so every text the
// tables pass, rates such as "20" included, must be a parseable amount.
Money amount(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// The parameters run start, date, life, rate, memo, method, which is not the order of the fields;
// the rate is a Money like the amounts, and only declining cases set switchToLinear.
DepreciationBasis basisOf(const char* start, const QDate& acquired, int life, const char* rate, const char* memo,
                          const char* method, bool switchToLinear = false)
{
    DepreciationBasis b;
    b.adatum = acquired;
    b.nutzdauer = life;
    b.startwert = amount(start);
    b.restwert = amount(memo);
    b.prozent = amount(rate);
    b.laUebergang = switchToLinear;
    b.typ = QString::fromLatin1(method);
    return b;
}

struct Row {
    int year;
    const char* start;
    const char* depreciation;
    const char* end;
    const char* text = "";
};

// Stops on a count mismatch before any row is indexed. Each failure is traced to its expected
// year. Amounts are compared as Money, so "0" in a table matches any zero Afa.
void expectSchedule(const std::vector<T_AFA>& rows, const std::vector<Row>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].year);
        EXPECT_EQ(rows[i].Jahr, expected[i].year);
        EXPECT_EQ(rows[i].Anfangswert, amount(expected[i].start));
        EXPECT_EQ(rows[i].Afa, amount(expected[i].depreciation));
        EXPECT_EQ(rows[i].Endwert, amount(expected[i].end));
        EXPECT_EQ(rows[i].Text, QString::fromUtf8(expected[i].text));
    }
}

// 1000 at 20 % is 200 a year. Bought in April, the first year counts 9 of 12 months, which is 150.
// Four full years leave 50, the sixth year takes only 49 to stop at the memo 1.00, and a closing
// row of 0 follows.
TEST(Depreciation, LinearExampleEndsAtTheMemoValue)
{
    expectSchedule(Fill_AFA(basisOf("1000.00", QDate(2020, 4, 15), 5, "20", "1.00", "L")),
                   {{2020, "1000.00", "150.00", "850.00"}, {2021, "850.00", "200.00", "650.00"},
                    {2022, "650.00", "200.00", "450.00"}, {2023, "450.00", "200.00", "250.00"},
                    {2024, "250.00", "200.00", "50.00"}, {2025, "50.00", "49.00", "1.00"},
                    {2026, "1.00", "0", "1.00"}});
}

TEST(Depreciation, DecliningExampleSwitchesToLinear)
{
    const auto rows = Fill_AFA(basisOf("1000.00", QDate(2020, 4, 15), 5, "40", "1.00", "D", true));
    // 9/12 of 40 % of 1000 is 300, then 40 % of 700 is 280. In the third year 40 % of 420 would be
    // 168, which is below the linear 200, so that row switches and carries the note.
    expectSchedule(rows, {{2020, "1000.00", "300.00", "700.00"}, {2021, "700.00", "280.00", "420.00"},
                          {2022, "420.00", "200.00", "220.00", "Übergang zu Linear"}, {2023, "220.00", "200.00", "20.00"},
                          {2024, "20.00", "19.00", "1.00"}, {2025, "1.00", "0", "1.00"}});
    // Only the switch row shows type L and 20 %. The next row keeps 40 % in Prozent, while its
    // amount stays linear.
    EXPECT_EQ(rows[2].Typ, QStringLiteral("L"));
    EXPECT_EQ(rows[2].Prozent, amount("20"));
    EXPECT_EQ(rows[3].Prozent, amount("40"));
}

// 600 at 20 % is 120 a year, and the acquisition month counts whole: December gives 1 month (10),
// January 12 (120) and July 6 (60).
TEST(Depreciation, FirstYearCountsTheAcquisitionMonthFully)
{
    struct Case {
        QDate acquired;
        const char* first;
    };
    for (const Case& c : {Case{QDate(2024, 12, 31), "10.00"}, Case{QDate(2024, 1, 1), "120.00"},
                          Case{QDate(2024, 7, 1), "60.00"}}) {
        const auto rows = Fill_AFA(basisOf("600.00", c.acquired, 5, "20", "0", "L"));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().Afa, amount(c.first)) << c.acquired.toString().toStdString();
    }
}

TEST(Depreciation, EqualDecliningAmountDoesNotSwitch)
{
    // 1000 at 50 % from January: 500, then 250 equals the linear 250 (no switch), then 125 < 250.
    const auto rows = Fill_AFA(basisOf("1000.00", QDate(2020, 1, 1), 4, "50", "0", "D", true));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].Afa, amount("250.00"));
    EXPECT_TRUE(rows[1].Text.isEmpty());
    EXPECT_EQ(rows[2].Afa, amount("250.00"));
    EXPECT_EQ(rows[2].Text, QStringLiteral("Übergang zu Linear"));
}

// The first year still takes 200 (20 % of 1000 from January). The next year depreciates nothing,
// and the closing row sets Endwert to the memo 1.00 with an Afa of 0.
TEST(Depreciation, UnknownMethodGivesTheFirstRowARowWithoutDepreciationAndTheClosingRow)
{
    expectSchedule(Fill_AFA(basisOf("1000.00", QDate(2020, 1, 10), 5, "20", "1.00", "X")),
                   {{2020, "1000.00", "200.00", "800.00"}, {2021, "800.00", "0", "800.00"}, {2022, "800.00", "0", "1.00"}});
}

// 100 % would take all 1000. The amount is capped at 999 so the value stops at the memo, and the
// closing row takes 0 rather than a negative amount.
TEST(Depreciation, OneYearAtFullRateEndsAtTheMemoValueWithoutANegativeRow)
{
    expectSchedule(Fill_AFA(basisOf("1000.00", QDate(2020, 1, 5), 1, "100", "1.00", "L")),
                   {{2020, "1000.00", "999.00", "1.00"}, {2021, "1.00", "0", "1.00"}});
}

TEST(Depreciation, MethodZAppliesTheMonthFactorOnce)
{
    const auto rows = Fill_AFA(basisOf("1200.00", QDate(2020, 10, 1), 4, "25", "0", "Z"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Prozent, amount("6.25")); // 3/12 of 25 %
    EXPECT_EQ(rows.front().Afa, amount("75.00"));     // 6.25 % of 1200
    // A full 25 % of the original 1200: the month factor shrank only the first year's rate, and
    // was not applied to its amount a second time.
    EXPECT_EQ(rows[1].Afa, amount("300.00"));
}

TEST(Depreciation, EveryScheduleSumsToStartMinusMemo)
{
    // 6 starts × 3 memos × 5 methods × 4 lives × 3 months make 1080 schedules. The start 0.05 lies
    // below the memo 1.00, so some assets begin under their memo.
    const char* starts[] = {"1000.00", "999.99", "12345.67", "0.05", "333.33", "80000.00"};
    const char* memos[] = {"0", "1.00", "0.01"};
    struct Method {
        const char* letter;
        const char* rate;
        bool switchToLinear;
    };
    const Method methods[] = {{"L", "0", false}, {"Z", "14.2857", false}, {"D", "20", true}, {"D", "30", false},
                              {"D", "12.5", true}};
    for (const char* start : starts)
        for (const char* memo : memos)
            for (const Method& method : methods)
                for (int life : {1, 3, 7, 13})
                    for (int month : {1, 6, 12}) {
                        DepreciationBasis b = basisOf(start, QDate(2021, month, 15), life, method.rate, memo,
                                                      method.letter, method.switchToLinear);
                        // The table gives L a rate of 0, so its rate is taken from the life
                        // instead, for example 33.3333 for 3 years.
                        if (QLatin1String(method.letter) == QLatin1String("L"))
                            b.prozent = LinearRate(life);
                        const auto rows = Fill_AFA(b);
                        Money sum;
                        for (const T_AFA& row : rows) {
                            sum += row.Afa;
                            EXPECT_GE(row.Afa, Money());
                            EXPECT_GE(row.Endwert, std::min(b.restwert, b.startwert));
                        }
                        // A memo at or above the start allows no depreciation, so the expected sum
                        // is zero rather than a negative difference.
                        const Money expected = b.startwert > b.restwert ? b.startwert - b.restwert : Money();
                        EXPECT_EQ(sum, expected) << start << " " << memo << " " << method.letter << " " << life << " "
                                                 << month;
                        // Each schedule closes on the memo with a row that depreciates nothing,
                        // even when the start lay below the memo.
                        EXPECT_EQ(rows.back().Endwert, b.restwert);
                        EXPECT_TRUE(rows.back().Afa.isZero());
                    }
}

// Declining balance without the switch to linear never reaches the memo value by itself: the
// last year of the useful life takes the rest (the year after the acquisition year's share of
// a year when bought after January), and the years add up to the value less the memo value.
TEST(Depreciation, DecliningWithoutTheSwitchEndsInTheLastYearOfItsLife)
{
    struct Case {
        QDate acquired;
        int life;
        const char* rate;
        const char* memo;
        int lastYear;
    };
    // From January, a life of 100 ends in 2020 + 99 = 2119. From July the first year holds only 6
    // months, so the life runs one calendar year further, to 2120. From March 2021 the first year
    // holds 10 months, which puts the end of 10 years at 2031.
    const Case cases[] = {
        {QDate(2020, 1, 10), 100, "1", "1.00", 2119},
        {QDate(2020, 7, 1), 100, "1", "0", 2120},
        {QDate(2020, 1, 1), 150, "1.3333", "1.00", 2169},
        {QDate(2021, 3, 1), 10, "20", "1.00", 2031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acquired.toString(Qt::ISODate).toStdString() + " " + c.rate);
        const DepreciationBasis b = basisOf("80000.00", c.acquired, c.life, c.rate, c.memo, "D");
        const std::vector<T_AFA> rows = Fill_AFA(b);
        ASSERT_GE(rows.size(), 2u);
        // The final row is the closing row, so the last year with an amount is the one before it.
        const T_AFA& last = rows[rows.size() - 2];
        EXPECT_EQ(last.Jahr, c.lastYear);
        EXPECT_EQ(last.Endwert, amount(c.memo));
        EXPECT_EQ(last.Afa, last.Anfangswert - amount(c.memo)) << "the rest in the last year";
        EXPECT_EQ(rows.back().Jahr, c.lastYear + 1) << "then the closing row";
        Money sum;
        for (const T_AFA& row : rows) {
            EXPECT_GE(row.Afa, Money()) << row.Jahr;
            EXPECT_EQ(row.Typ, QStringLiteral("D")) << row.Jahr;
            sum += row.Afa;
        }
        EXPECT_EQ(sum, b.startwert - b.restwert);
    }
}

TEST(Depreciation, NoUsefulLifeNoSchedule)
{
    // A life of 0 gives an empty vector, without even a closing row.
    EXPECT_TRUE(Fill_AFA(basisOf("1000.00", QDate(2020, 1, 1), 0, "20", "0", "L")).empty());
}

TEST(BookValue, AtTheStartOfAMonth)
{
    const DepreciationBasis linear = basisOf("1000.00", QDate(2020, 4, 15), 5, "20", "1.00", "L");
    const DepreciationBasis odd = basisOf("1000.00", QDate(2020, 3, 1), 3, "33.3333", "0", "L");
    struct Case {
        const DepreciationBasis* basis;
        QDate date;
        const char* value;
    };
    // A date stands for the start of its month: 20 July of the second year counts January to June,
    // 6 of 12 months, just as 1 July would.
    const Case cases[] = {
        {&linear, QDate(2020, 4, 30), "1000.00"},  // the acquisition month
        {&linear, QDate(2020, 1, 1), "1000.00"},   // before it, same year
        {&linear, QDate(2020, 7, 1), "950.00"},    // 3 of 9 months of 150
        {&linear, QDate(2021, 1, 1), "850.00"},    // the start of the next year
        {&linear, QDate(2021, 7, 20), "750.00"},   // 6 of 12 months of 200
        {&linear, QDate(2025, 12, 1), "5.08"},     // 50 - 11/12 of 49 = 5.0833..
        {&linear, QDate(2026, 1, 1), "1.00"},      // the closing row
        {&linear, QDate(2030, 5, 1), "1.00"},      // after the schedule: the memo value
        // 10 months of 277.78 (333.33 × 10/12) in the first year: 4 of them elapsed, once rounded.
        {&odd, QDate(2020, 7, 1), "888.89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetZeitwert(c.date, *c.basis), amount(c.value)) << c.date.toString(Qt::ISODate).toStdString();
}

// With a life of 5, twice the linear 20 % would be 40, so the fixed cap of 20 % applies and 25 is
// refused. With a life of 20, twice the linear 5 % is 10, so 15 is refused and 10 passes. An empty
// text means the rate is accepted.
TEST(AssetRates, DecliningLimits)
{
    struct Case {
        const char* rate;
        int life;
        const char* refusal;
    };
    const Case cases[] = {
        {"25", 5, "Abschreibungsprozentsatz darf max. 20,0% betragen!"},
        {"20", 5, ""},
        {"15", 20, "Abschreibungsprozentsatz darf max. das 2-fache der Linearvariante betragen!"},
        {"10", 20, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecliningRateRefusal(amount(c.rate), c.life), QString::fromUtf8(c.refusal)) << c.rate << " " << c.life;
    // 100 / 3, kept to four decimal places.
    EXPECT_EQ(LinearRate(3), amount("33.3333"));
}

} // namespace
} // namespace qel
