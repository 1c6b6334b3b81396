/*
 * Checks the date helpers for the last day of a month, the first and last day of a year, and a
 * quoted month/day/year text. Each case table is looped, and the input date is printed with any
 * failure so the broken case can be told apart.
 */
#include "foundation/util/DateUtils.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(DateUtils, MonthEndIsTheLastDayOfTheMonth)
{
    // Covers the leap-year rule through February: 2024 and 2000 have a 29th, 1900 and 2023 do not.
    // Dates already on the last day of their month, such as 31.12 or 30.04, must come back
    // unchanged.
    const struct {
        QDate date, expected;
    } cases[] = {
        {QDate(2024, 2, 1), QDate(2024, 2, 29)},   {QDate(2024, 2, 15), QDate(2024, 2, 29)},
        {QDate(2024, 2, 29), QDate(2024, 2, 29)},  {QDate(2023, 2, 10), QDate(2023, 2, 28)},
        {QDate(1900, 2, 10), QDate(1900, 2, 28)},  {QDate(2000, 2, 10), QDate(2000, 2, 29)},
        {QDate(2024, 12, 31), QDate(2024, 12, 31)}, {QDate(2024, 4, 30), QDate(2024, 4, 30)},
        {QDate(2024, 1, 31), QDate(2024, 1, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthEnd(c.date), c.expected) << qPrintable(c.date.toString(Qt::ISODate));
}

TEST(DateUtils, YearStartAndYearEnd)
{
    for (const QDate date : {QDate(2024, 1, 1), QDate(2024, 7, 15), QDate(2024, 12, 31)}) {
        EXPECT_EQ(YearStart(date), QDate(2024, 1, 1));
        EXPECT_EQ(YearEnd(date), QDate(2024, 12, 31));
    }
}

// 980 shows that the year is zero-padded to four digits. The double quotes are part of the
// returned text, not added by the test.
TEST(DateUtils, QuotedUSDateWritesMonthDayYearInDoubleQuotes)
{
    const struct {
        QDate date;
        QString expected;
    } cases[] = {
        {QDate(2024, 2, 3), QStringLiteral("\"02/03/2024\"")},
        {QDate(1999, 12, 31), QStringLiteral("\"12/31/1999\"")},
        {QDate(980, 1, 5), QStringLiteral("\"01/05/0980\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedUSDate(c.date), c.expected);
}

} // namespace
} // namespace qel
