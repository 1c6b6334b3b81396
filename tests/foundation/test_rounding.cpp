/*
 * Pins down the rounding helpers case by case. RoundCents and RoundDecimals round the decimal
 * value as written, half away from zero, rather than the binary double. RoundInt64 and RoundHalfUp
 * convert to integers with the same tie rule and throw Error outside their integer range or on
 * NaN.
 */
#include "foundation/util/Rounding.h"

#include "foundation/core/Error.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace qel {
namespace {

struct CentsCase {
    double value;
    double expected;
};

TEST(Rounding, RoundCentsRoundsTheDecimalValueHalfAwayFromZero)
{
    // 12.3445 gives 12.34 because rounding happens once at two places, not step by step; 2.675 and
    // 1.005, stored slightly below the tie, still round up, and 0.1 + 0.2 must equal the literal
    // 0.3.
    const CentsCase cases[] = {
        {12.344, 12.34},  {12.345, 12.35},   {12.3445, 12.34}, {0.125, 0.13},
        {2.675, 2.68},    {-0.005, -0.01},   {1.005, 1.01},    {-2.675, -2.68},
        {0.0049, 0.0},    {99.995, 100.0},   {1234.5, 1234.5}, {0.1 + 0.2, 0.3},
        {-12.3449, -12.34},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundCents(c.value), c.expected) << c.value;
}

TEST(Rounding, RoundCentsNeverGivesNegativeZero)
{
    // -0.001 rounds to zero, and that zero must not carry the sign bit.
    EXPECT_FALSE(std::signbit(RoundCents(-0.001)));
}

TEST(Rounding, RoundDecimalsHonoursThePlaces)
{
    // Negative places round to tens and hundreds: -2 takes 1250 to 1300 and 1249.9 to 1200.
    const struct {
        int decimals;
        double value, expected;
    } cases[] = {
        {0, 2.5, 3.0},       {0, -2.5, -3.0},    {1, 0.05, 0.1},     {3, 1.23449, 1.234},
        {3, 1.2345, 1.235},  {4, 0.00005, 0.0001}, {4, 12.34565, 12.3457}, {-2, 1250.0, 1300.0},
        {-2, 1249.9, 1200.0}, {2, 7.0, 7.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDecimals(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

TEST(Rounding, RoundInt64RoundsHalfAwayFromZero)
{
    // 9007199254740993 is not representable as a double and is read as 9007199254740992, which is
    // therefore the expected result.
    const struct {
        double value;
        qint64 expected;
    } cases[] = {
        {2.46, 2}, {2.44, 2}, {2.5, 3}, {2.45, 2}, {1.45, 1}, {-0.7, -1}, {-2.5, -3},
        {-2.49, -2}, {0.0, 0}, {9007199254740993.0, 9007199254740992}, {-1e18, -1000000000000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundInt64(c.value), c.expected) << c.value;
}

TEST(Rounding, RoundInt64RejectsValuesOutside64Bits)
{
    // 1e19 lies past the qint64 range on either sign, and infinity and NaN have no integer, so
    // each must throw.
    for (double value : {1e19, -1e19, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(RoundInt64(value), Error) << value;
}

TEST(Rounding, RoundHalfUpRoundsBothSignsHalfAwayFromZero)
{
    const struct {
        double value;
        qint32 expected;
    } cases[] = {
        {2.4, 2}, {2.5, 3}, {2.7, 3}, {-2.4, -2}, {-2.5, -3}, {-2.7, -3},
        {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUp(c.value), c.expected) << c.value;
}

TEST(Rounding, RoundHalfUpRejectsValuesOutside32Bits)
{
    // 2147483647.5 ties up to 2147483648, one past the qint32 maximum, so it throws, as
    // -2147483648.5 does below the minimum.
    for (double value : {2147483647.5, -2147483648.5, 1e10, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(RoundHalfUp(value), Error) << value;
}

} // namespace
} // namespace qel
