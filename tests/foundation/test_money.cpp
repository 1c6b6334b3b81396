/*
 * Tests an exact decimal amount type with four places, stored as integer units (12,34 parses to
 * 123400), covering its parsing, rounding, arithmetic, range checks and text forms. Value
 * conversions between types, reading of date-and-time texts, and the input parser that record
 * fields use are tested too. Money results are compared with amounts built by parsing text, so
 * correct parsing underlies most other cases. The range cases expect every way out of the range,
 * including conversions from doubles and integers, to throw one Error message instead of wrapping.
 */
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/core/NumberInput.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/core/Value.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Unwraps the parse result without a check, so it is only for texts that parse; cases whose text
// may be no amount call parse directly.
Money m(const char* text)
{
    return *Money::parse(QString::fromUtf8(text));
}

TEST(Money, ParsesGermanAndPointNotation)
{
    // Either point or comma can be the decimal mark; when both appear the last is decimal, so
    // "-1.234,56" and "1,234.56" both give 12345600 units in size. A fifth decimal rounds half
    // away from zero: 0,00005 gives 1 unit, 0,00004 gives 0, -0,00005 gives -1.
    const struct { const char* text; qint64 units; } cases[] = {
        {"12,34", 123400}, {"12.34", 123400}, {"-1.234,56", -12345600}, {"1,234.56", 12345600},
        {" 7 ", 70000}, {"0,00005", 1}, {"0,00004", 0}, {"-0,00005", -1}, {",5", 5000}, {"+3", 30000},
        {"1.234.567,8912", 12345678912},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text))->units(), c.units) << c.text;
    // Refused: empty text, letters, a repeated comma, a currency sign, a doubled sign and exponent
    // notation.
    for (const char* bad : {"", "abc", "1,2,3", "12€", "--1", "1e5"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Money, RoundsToCentsHalfAwayFromZero)
{
    // Rounds once from four decimals to two, so 12.3445 gives 12.34, where stepwise rounding
    // through 12.345 would give 12.35; 2.4999 becomes 2.50 because its third decimal is 9.
    const struct { const char* amount; const char* cents; } cases[] = {
        {"12.344", "12.34"}, {"12.345", "12.35"}, {"12.3445", "12.34"}, {"0.125", "0.13"},
        {"2.675", "2.68"}, {"-0.005", "-0.01"}, {"-2.5", "-2.50"}, {"2.4999", "2.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m(c.amount).roundedToCents().toString(2), QString::fromUtf8(c.cents)) << c.amount;
    // rounded(0) also rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(m("2.5").rounded(0), m("3"));
    EXPECT_EQ(m("-2.5").rounded(0), m("-3"));
    EXPECT_EQ(m("2.46").rounded(0), m("2"));
}

TEST(Money, FromDoubleTakesTheShortestDecimal)
{
    // The double nearest 2.675 lies slightly below it, yet its shortest decimal text is 2.675,
    // which is taken exactly. The sum 0.1 + 0.2 has a longer text that rounds to 0.3 at four
    // decimals. 1e-5 is below half a unit and becomes 0.
    EXPECT_EQ(Money::fromDouble(2.675), m("2.675"));
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), m("0.3"));
    EXPECT_EQ(Money::fromDouble(1e-5), m("0"));
    // -12.34567 rounds away from zero at the fifth decimal to -12.3457.
    EXPECT_EQ(Money::fromDouble(-12.34567), m("-12.3457"));
}

TEST(Money, ArithmeticIsExact)
{
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
    EXPECT_EQ(m("12.5").times(m("3.3333")), m("41.6663")); // 41.66625 rounds away from zero
    EXPECT_EQ(m("-12.5").times(m("3.3333")), m("-41.6663"));
    // Division also rounds to four decimals: 100 / 3 gives 33.3333 and -2 / 3 gives -0.6667;
    // dividing by zero throws. In units, 90000000000 × 10 is 900000000000000 × 100000 = 9×10^19,
    // above the 64-bit limit of about 9.22×10^18, yet the result must come out right.
    EXPECT_EQ(m("100").dividedBy(3), m("33.3333"));
    EXPECT_EQ(m("-2").dividedBy(3), m("-0.6667"));
    EXPECT_THROW(m("1").dividedBy(0), Error);
    // Products of large amounts do not overflow on the way.
    EXPECT_EQ(m("90000000000").times(m("10")), m("900000000000"));
}

TEST(Money, EveryOperationOutsideTheRangeThrowsInsteadOfWrapping)
{
    // The largest amount has fourteen whole digits and four decimals, which is MaxUnits in units:
    // 10^18 − 1.
    const Money max = m("99999999999999.9999");
    EXPECT_EQ(max, Money::fromUnits(Money::MaxUnits));
    // Every case in the outside table must throw an Error with exactly this message.
    const QString outOfRange = QStringLiteral("Betrag außerhalb des zulässigen Bereichs");
    const struct {
        const char* what;
        std::function<Money()> operation;
    } outside[] = {
        {"max × 1000", [&] { return max.times(1000); }},
        {"max × 1000 as amount", [&] { return max.times(m("1000")); }},
        {"square of 10^8", [&] { return m("100000000").times(m("100000000")); }},
        {"square rounded to cents", [&] { return m("100000000").timesRounded(m("100000000"), 2); }},
        {"max + 0.0001", [&] { return max + m("0.0001"); }},
        {"-max - 0.0001", [&] { return -max - m("0.0001"); }},
        {"max += max", [&] { Money a = max; a += max; return a; }},
        {"max -= -1", [&] { Money a = max; a -= m("-1"); return a; }},
        {"max rounded to cents", [&] { return max.roundedToCents(); }},
        {"1e15 from double", [] { return Money::fromDouble(1e15); }},
        {"1e14 from double", [] { return Money::fromDouble(1e14); }},
        {"-1e300 from double", [] { return Money::fromDouble(-1e300); }},
        {"infinity from double", [] { return Money::fromDouble(std::numeric_limits<double>::infinity()); }},
        {"NaN from double", [] { return Money::fromDouble(std::numeric_limits<double>::quiet_NaN()); }},
        {"whole from 64 bits", [] { return Money::fromInt(std::numeric_limits<qint64>::max()); }},
        {"cents", [] { return Money::fromCents(10'000'000'000'000'000LL); }},
        {"units", [] { return Money::fromUnits(std::numeric_limits<qint64>::min()); }},
        {"negated max doubled", [&] { return max.dividedBy(-1).times(2); }},
    };
    // A case that returns instead of throwing fails and shows its result. Max rounded to cents
    // would round up to 10^14; fromCents(10^16) would be 10^18 units, one more than MaxUnits.
    for (const auto& c : outside) {
        try {
            const Money wrapped = c.operation();
            ADD_FAILURE() << c.what << " gave " << wrapped.toString(4).toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), outOfRange) << c.what;
        }
    }

    // The edges themselves are amounts.
    const struct {
        const char* what;
        std::function<Money()> operation;
        const char* expected;
    } inside[] = {
        {"max parsed", [&] { return max; }, "99999999999999.9999"},
        {"leading zeros", [] { return *Money::parse(u"00000000000000012,5"); }, "12.5"},
        {"-max", [&] { return -max; }, "-99999999999999.9999"},
        {"max - max", [&] { return max - max; }, "0"},
        {"just below 10^14", [] { return m("9999999").times(m("10000000")); }, "99999990000000"},
        {"max × 1", [&] { return max.times(m("1")); }, "99999999999999.9999"},
        {"max / 3", [&] { return max.dividedBy(3); }, "33333333333333.3333"},
        {"9.9e13 from double", [] { return Money::fromDouble(9.9e13); }, "99000000000000"},
    };
    // The edge cases must return and print as given; max / 3 keeps all four decimals,
    // 33333333333333.3333.
    for (const auto& c : inside) {
        try {
            const Money value = c.operation();
            EXPECT_EQ(value.toShortString(), QString::fromLatin1(c.expected)) << c.what;
        } catch (const Error& e) {
            ADD_FAILURE() << c.what << " threw " << e.message().toStdString();
        }
    }
    // Rounding max to two decimals for text gives 10^14, one past the range, yet toString returns
    // the text instead of throwing.
    EXPECT_EQ(max.toString(2), QStringLiteral("100000000000000.00")) << "a text is always shown";
    // A text beyond the range is no amount (texts of digits are probed with parse).
    for (const char* text : {"100000000000000", "99999999999999,99995", "-100000000000000", "12030000000202051"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST(Money, Texts)
{
    // Groups thousands with points, uses a comma and two decimals, and rounds half away from zero,
    // so 999.995 becomes 1.000,00.
    EXPECT_EQ(m("1234567.891").toDisplayString(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(m("-1234.5").toDisplayString(), QStringLiteral("-1.234,50"));
    EXPECT_EQ(m("999.995").toDisplayString(), QStringLiteral("1.000,00"));
    // toShortString drops trailing zeros and a bare separator; its argument sets the decimal mark.
    EXPECT_EQ(m("12.5").toShortString(), QStringLiteral("12.5"));
    EXPECT_EQ(m("3").toShortString(QLatin1Char(',')), QStringLiteral("3"));
    EXPECT_EQ(m("-0.0001").toString(4), QStringLiteral("-0.0001"));
    // A value that rounds to zero at the requested decimals is shown without a minus sign, while
    // -0.0001 at four decimals keeps its sign.
    EXPECT_EQ(m("-0.004").toString(2), QStringLiteral("0.00"));
}

TEST(Value, EmptyConvertsToZeroAndEmptyText)
{
    // Each conversion of a default Value gives the zero of its type, an empty string or an invalid
    // date; a Value built from an invalid QDate also counts as empty.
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
    // Text is read the German way, so 12,5 gives 12.5 as money and as double; surrounding spaces
    // are ignored and unreadable text gives 0.
    EXPECT_EQ(Value(QStringLiteral("12,5")).toMoney(), m("12.5"));
    EXPECT_EQ(Value(QStringLiteral("12,5")).toDouble(), 12.5);
    EXPECT_EQ(Value(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_EQ(Value(QStringLiteral("abc")).toInt(), 0);
    // As text, numbers use a comma, dates the dd.MM.yyyy form and true becomes J; J and N read
    // back as true and false.
    EXPECT_EQ(Value(m("12.5")).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(Value(2.5).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(Value(QDate(2024, 2, 3)).toString(), QStringLiteral("03.02.2024"));
    EXPECT_EQ(Value(QStringLiteral("03.02.2024 10:00:00")).toDate(), QDate(2024, 2, 3));
    EXPECT_EQ(Value(true).toString(), QStringLiteral("J"));
    EXPECT_TRUE(Value(QStringLiteral("J")).toBool());
    EXPECT_FALSE(Value(QStringLiteral("N")).toBool());
    // toInt rounds money half away from zero, so 2.5 gives 3; a value beyond 32 bits survives
    // through toInt64.
    EXPECT_EQ(Value(m("2.5")).toInt(), 3);
    EXPECT_EQ(Value(qint64(1) << 40).toInt64(), qint64(1) << 40);
}

TEST(Value, ATimestampTextKeepsItsTimeWithOrWithoutSeconds)
{
    const QDate day(2024, 2, 1);
    // Accepted forms include a single-digit day, month and hour, extra spaces, ISO order, no time
    // (midnight) and milliseconds; parseDateTimeText and Value::toDateTime must agree on each.
    const struct { const char* text; QTime time; } read[] = {
        {"01.02.2024 10:00:30", QTime(10, 0, 30)}, {"01.02.2024 10:00", QTime(10, 0)},
        {"1.2.2024 10:00:30", QTime(10, 0, 30)},   {"1.2.2024 9:05", QTime(9, 5)},
        {" 01.02.2024  10:00 ", QTime(10, 0)},     {"2024-02-01 10:00:30", QTime(10, 0, 30)},
        {"01.02.2024", QTime(0, 0)},               {"01.02.2024 10:00:30.250", QTime(10, 0, 30, 250)},
    };
    for (const auto& r : read) {
        EXPECT_EQ(parseDateTimeText(QString::fromUtf8(r.text)), QDateTime(day, r.time)) << r.text;
        EXPECT_EQ(Value(QString::fromUtf8(r.text)).toDateTime(), QDateTime(day, r.time)) << r.text;
    }
    // A time that cannot be read is no timestamp; read for settings and files, the date stays.
    for (const char* text : {"01.02.2024 25:00", "01.02.2024 10.00", "01.02.2024 abends", "01.02.2024 10:00 Uhr"}) {
        EXPECT_FALSE(parseDateTimeText(QString::fromUtf8(text)).has_value()) << text;
        EXPECT_EQ(Value(QString::fromUtf8(text)).toDateTime(), QDateTime(day, QTime(0, 0))) << text;
    }
    // Empty text, an impossible day and text without a date give no value at all.
    for (const char* text : {"", "31.02.2024 10:00", "kein Datum"})
        EXPECT_FALSE(parseDateTimeText(QString::fromUtf8(text)).has_value()) << text;
}

// The database's timestamps are wall-clock times: two values of the same date and time are the
// same timestamp, whatever zone or instant a conversion gave them (in the hour the clock repeats
// in autumn, reading the same text can give either of its two instants).
TEST(Value, TimestampsCompareByTheirDateAndTime)
{
    const QDate day(2024, 10, 27);
    const QDateTime local(day, QTime(2, 30));
    // The three values share date and time but differ in zone or offset; as Values they must still
    // compare equal.
    const QDateTime elsewhere(day, QTime(2, 30), Qt::OffsetFromUTC, 3 * 3600);
    const QDateTime utc(day, QTime(2, 30), Qt::UTC);
    EXPECT_EQ(Value(local), Value(elsewhere));
    EXPECT_EQ(Value(local), Value(utc));
    // One millisecond or one day of difference makes the values unequal.
    EXPECT_NE(Value(local), Value(QDateTime(day, QTime(2, 30, 0, 1))));
    EXPECT_NE(Value(local), Value(QDateTime(day.addDays(1), QTime(2, 30))));
    // The same instant at another wall-clock time is another timestamp.
    EXPECT_NE(Value(utc), Value(utc.toOffsetFromUtc(3600)));
    // A date-only value does not equal a timestamp on that date.
    EXPECT_NE(Value(local), Value(day));
}

TEST(MoneyInput, ReadsWhatUsersTypeTheGermanWay)
{
    // A point before a group of three digits reads as a thousands separator, so 1.234 is 1234,
    // while 0.125 and 12.5 stay decimal. A euro sign, plain or non-breaking spaces between groups,
    // and a trailing comma are accepted.
    const struct { const char* typed; qint64 units; } accepted[] = {
        {"1.234", 12340000},       {"1.234,5", 12345000},     {"1.234.567", 12345670000}, {"12,5", 125000},
        {"12.5", 125000},          {"0.125", 1250},           {"1234,56", 12345600},      {"-7", -70000},
        {"+3", 30000},             {"12,50 €", 125000},       {"1\u00A0234,56", 12345600}, {"1 234,56", 12345600},
        {",5", 5000},              {"12,", 120000},           {"0,00005", 1},             {"-1.234,56", -12345600},
        {"99.999.999.999.999,99", 999999999999999900},
    };
    for (const auto& c : accepted) {
        QString error;
        const auto money = parseMoneyInput(QString::fromUtf8(c.typed), &error);
        ASSERT_TRUE(money.has_value()) << c.typed << ": " << error.toStdString();
        EXPECT_EQ(money->units(), c.units) << c.typed;
        EXPECT_TRUE(error.isEmpty()) << c.typed;
    }
    // Each refused text must leave an error containing the given fragment: misplaced thousands
    // points, a second comma, unreadable text, or an amount beyond the range.
    const struct { const char* typed; const char* says; } refused[] = {
        {"1.2.3,4", "Tausenderpunkte"}, {"12.34,5", "Tausenderpunkte"}, {"1.23.456", "Tausenderpunkte"},
        {"1,234.56", "Tausenderpunkte"}, {"1,2,3", "mehr als ein Komma"}, {"abc", "keine gültige Zahl"},
        {"1e5", "keine gültige Zahl"},  {"--1", "keine gültige Zahl"},   {"-", "keine gültige Zahl"},
        {"123.456.789.012.345", "zu groß"}, {"100000000000000,00", "zu groß"},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(parseMoneyInput(QString::fromUtf8(c.typed), &error).has_value()) << c.typed;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.typed << ": " << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(parseMoneyInput(u"  ", &error).has_value());
    EXPECT_TRUE(error.isEmpty()) << "an empty field is no value, not an error";
    // A NUMERIC(9,2) column holds seven digits before the comma.
    EXPECT_TRUE(parseMoneyInput(u"9.999.999,99", &error, wholeDigitsOf(9, 2)).has_value());
    // wholeDigitsOf(9, 2) allows seven whole digits, so the eight-digit 12.345.678 is refused and
    // the error names the limit.
    EXPECT_FALSE(parseMoneyInput(u"12.345.678", &error, wholeDigitsOf(9, 2)).has_value());
    EXPECT_TRUE(error.contains("höchstens 7 Stellen")) << error.toStdString();
}

TEST(MoneyInput, EveryNumberFieldReadsTypedTextAlike)
{
    // BETRAG is NUMERIC(9,2) and holds at most seven whole digits, which the later refusals rely
    // on.
    FieldDef amount{QStringLiteral("BETRAG"), Value::Type::Money};
    amount.precision = 9;
    amount.scale = 2;
    const FieldDef count{QStringLiteral("ANZAHL"), Value::Type::Int};
    const FieldDef area{QStringLiteral("FLAECHE"), Value::Type::Double};
    RecordSet set;
    // One record with all three fields empty, put into edit mode before any value is set.
    set.open(RecordData{{amount, count, area}, {{Value(), Value(), Value()}}});
    set.edit();
    for (const char* field : {"BETRAG", "ANZAHL", "FLAECHE"}) {
        // The same text 1.234 gives 1234 in a money, an integer and a double field alike, and a
        // malformed text throws in each of them.
        set.setValue(QString::fromLatin1(field), QStringLiteral("1.234"));
        EXPECT_EQ(set.value(QString::fromLatin1(field)).toMoney(), Money::fromInt(1234)) << field;
        EXPECT_THROW(set.setValue(QString::fromLatin1(field), QStringLiteral("1.2.3,4")), Error) << field;
    }
    // The money field keeps decimals: 1.234,5 is 123450 cents.
    set.setValue(QStringLiteral("BETRAG"), QStringLiteral("1.234,5"));
    EXPECT_EQ(set.value("BETRAG").toMoney(), Money::fromCents(123450));
    // The integer field refuses a text with decimals.
    EXPECT_THROW(set.setValue(QStringLiteral("ANZAHL"), QStringLiteral("12,5")), Error);
    // Beyond what the column holds: refused with the field's name, never wrapped or cut.
    try {
        // 123456789 has nine whole digits, two more than the column holds.
        set.setValue(QStringLiteral("BETRAG"), QStringLiteral("123.456.789"));
        FAIL() << "too large an amount was taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("BETRAG")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("zu groß")) << e.message().toStdString();
    }
    // Assigning a Money of eight whole digits is refused too, and the field keeps its earlier
    // 1.234,5.
    EXPECT_THROW(set.setValue(QStringLiteral("BETRAG"), Value(Money::fromInt(10000000))), Error);
    EXPECT_EQ(set.value("BETRAG").toMoney(), Money::fromCents(123450));
}

TEST(Money, TimesRoundedRoundsOnceOnTheExactProduct)
{
    // 0.0099 × 0.5 = 0.00495: once to cents 0.00; rounding to four decimals first gives 0.01.
    EXPECT_EQ(m("0.0099").timesRounded(m("0.5"), 2), m("0"));
    EXPECT_EQ(m("0.0099").times(m("0.5")).roundedToCents(), m("0.01"));
    // 12.5 × 3.3333 = 41.66625, rounded once to 41.67; the negative product rounds away from zero
    // to -41.67.
    EXPECT_EQ(m("12.5").timesRounded(m("3.3333"), 2), m("41.67"));
    EXPECT_EQ(m("-12.5").timesRounded(m("3.3333"), 2), m("-41.67"));
    EXPECT_EQ(m("2.5").timesRounded(m("1.07"), 2), m("2.68"));  // 2.675
    // At four decimals the single rounding gives the same result as times.
    EXPECT_EQ(m("1.5").timesRounded(m("0.3333"), 4), m("1.5").times(m("0.3333")));
    // The large product again does not overflow before it is rounded.
    EXPECT_EQ(m("90000000000").timesRounded(m("10"), 2), m("900000000000"));
}

} // namespace
