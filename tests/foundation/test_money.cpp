#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/core/Value.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

TEST(Money, ParsesGermanAndPointNotation)
{
    const struct { const char* text; qint64 units; } cases[] = {
        {"12,34", 123400}, {"12.34", 123400}, {"-1.234,56", -12345600}, {"1,234.56", 12345600},
        {" 7 ", 70000}, {"0,00005", 1}, {"0,00004", 0}, {"-0,00005", -1}, {",5", 5000}, {"+3", 30000},
        {"1.234.567,8912", 12345678912},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text))->units(), c.units) << c.text;
    for (const char* bad : {"", "abc", "1,2,3", "12€", "--1", "1e5"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Money, RoundsToCentsHalfAwayFromZero)
{
    const struct { const char* amount; const char* cents; } cases[] = {
        {"12.344", "12.34"}, {"12.345", "12.35"}, {"12.3445", "12.34"}, {"0.125", "0.13"},
        {"2.675", "2.68"}, {"-0.005", "-0.01"}, {"-2.5", "-2.50"}, {"2.4999", "2.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m(c.amount).roundedToCents().toString(2), QString::fromUtf8(c.cents)) << c.amount;
    EXPECT_EQ(m("2.5").rounded(0), m("3"));
    EXPECT_EQ(m("-2.5").rounded(0), m("-3"));
    EXPECT_EQ(m("2.46").rounded(0), m("2"));
}

TEST(Money, FromDoubleTakesTheShortestDecimal)
{
    EXPECT_EQ(Money::fromDouble(2.675), m("2.675"));
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), m("0.3"));
    EXPECT_EQ(Money::fromDouble(1e-5), m("0"));
    EXPECT_EQ(Money::fromDouble(-12.34567), m("-12.3457"));
}

TEST(Money, ArithmeticIsExact)
{
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
    EXPECT_EQ(m("12.5").times(m("3.3333")), m("41.6663")); // 41.66625 rounds away from zero
    EXPECT_EQ(m("-12.5").times(m("3.3333")), m("-41.6663"));
    EXPECT_EQ(m("100").dividedBy(3), m("33.3333"));
    EXPECT_EQ(m("-2").dividedBy(3), m("-0.6667"));
    EXPECT_THROW(m("1").dividedBy(0), Error);
    // Products of large amounts do not overflow on the way.
    EXPECT_EQ(m("90000000000").times(m("10")), m("900000000000"));
}

TEST(Money, Texts)
{
    EXPECT_EQ(m("1234567.891").toDisplayString(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(m("-1234.5").toDisplayString(), QStringLiteral("-1.234,50"));
    EXPECT_EQ(m("999.995").toDisplayString(), QStringLiteral("1.000,00"));
    EXPECT_EQ(m("12.5").toShortString(), QStringLiteral("12.5"));
    EXPECT_EQ(m("3").toShortString(QLatin1Char(',')), QStringLiteral("3"));
    EXPECT_EQ(m("-0.0001").toString(4), QStringLiteral("-0.0001"));
    EXPECT_EQ(m("-0.004").toString(2), QStringLiteral("0.00"));
}

TEST(Value, EmptyConvertsToZeroAndEmptyText)
{
    const Value empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.toInt(), 0);
    EXPECT_EQ(empty.toDouble(), 0.0);
    EXPECT_EQ(empty.toMoney(), Money());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_FALSE(empty.toBool());
    EXPECT_FALSE(empty.toDate().isValid());
    EXPECT_TRUE(Value(QDate()).isEmpty());
}

TEST(Value, ConvertsBetweenTheTypesUsersMeet)
{
    EXPECT_EQ(Value(QStringLiteral("12,5")).toMoney(), m("12.5"));
    EXPECT_EQ(Value(QStringLiteral("12,5")).toDouble(), 12.5);
    EXPECT_EQ(Value(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_EQ(Value(QStringLiteral("abc")).toInt(), 0);
    EXPECT_EQ(Value(m("12.5")).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(Value(2.5).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(Value(QDate(2024, 2, 3)).toString(), QStringLiteral("03.02.2024"));
    EXPECT_EQ(Value(QStringLiteral("03.02.2024 10:00:00")).toDate(), QDate(2024, 2, 3));
    EXPECT_EQ(Value(true).toString(), QStringLiteral("J"));
    EXPECT_TRUE(Value(QStringLiteral("J")).toBool());
    EXPECT_FALSE(Value(QStringLiteral("N")).toBool());
    EXPECT_EQ(Value(m("2.5")).toInt(), 3);
    EXPECT_EQ(Value(qint64(1) << 40).toInt64(), qint64(1) << 40);
}

} // namespace
