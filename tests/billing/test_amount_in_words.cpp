// The amount in words of the receipt, as a table of amounts.

#include "billing/AmountInWords.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(AmountInWords, SpellsEveryGroupExactly)
{
    // One row of the table: the amount to spell and the exact text Inworten must return, compared
    // as std::string.
    const struct {
        Money amount;
        const char* words;
    } cases[] = {
        {Money::fromInt(0), "Null"},
        {Money::fromInt(1), "eins"},
        {Money::fromInt(10), "zehn"},
        {Money::fromInt(11), "elf"},
        {Money::fromInt(16), "sechzehn"},
        {Money::fromInt(17), "siebzehn"},
        {Money::fromInt(21), "einundzwanzig"},
        {Money::fromInt(99), "neunundneunzig"},
        {Money::fromInt(100), "einhundert"},
        {Money::fromInt(101), "einhunderteins"},
        {Money::fromInt(110), "einhundertundzehn"},
        {Money::fromInt(111), "einhundertundelf"},
        {Money::fromInt(121), "einhunderteinundzwanzig"},
        {Money::fromInt(1000), "eintausend"},
        {Money::fromInt(1001), "eintausendeins"},
        {Money::fromInt(1000000), "einemillion"},
        {Money::fromInt(2000001), "zweimillioneneins"},
        {Money::fromInt(1000000000), "einemilliarde"},
        {Money::fromUnits(12345678901200), "einemilliardezweihundertvierunddreißigmillionenfünfhundertsiebenundsechzigtausend"
                                           "achthundertundneunzig 12/100"},
        {Money::fromUnits(Money::MaxUnits),
         "einhundertbillionen"}, // 99.999.999.999.999,9999 rounds to cents: 100 Billionen
        {Money::fromUnits(5000), "null 50/100"},
        {Money::fromUnits(-123000), "minus zwölf 30/100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Inworten(c.amount).toStdString(), c.words) << c.amount.toString(4).toStdString();
}

// 999'999'999'999'999'900 units is 99.999.999.999.999,99. That is the last amount whose cents stay
// as they are, because MaxUnits rounds up into 100 Billionen.
TEST(AmountInWords, LargestAmountBelowTheRoundingEdge)
{
    // 99.999.999.999.999,99: every group at its largest.
    EXPECT_EQ(Inworten(Money::fromUnits(999'999'999'999'999'900LL)).toStdString(),
              std::string("neunundneunzigbillionenneunhundertneunundneunzigmilliardenneunhundertneunundneunzig"
                             "millionenneunhundertneunundneunzigtausendneunhundertneunundneunzig 99/100"));
}

} // namespace
} // namespace qel
