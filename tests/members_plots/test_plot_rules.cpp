// The rules of a plot row that need no database, as tables of cases.

#include "members_plots/PlotMessages.h"
#include "members_plots/PlotRules.h"

#include "foundation/core/Money.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Every text in the cases is a valid amount, so the parse result is dereferenced directly.
Value money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

struct TaxCase {
    const char* name;
    Value gsa;
    Value gsb;
    bool refused;
};

class PropertyTax : public ::testing::TestWithParam<TaxCase> {};

// Refused only when both amounts are above zero. 0.0001 on both sides is refused; a negative B or
// an empty value on either side is not.
TEST_P(PropertyTax, ASaveWithBothTaxesAboveZeroIsRefused)
{
    const TaxCase& c = GetParam();
    EXPECT_EQ(PropertyTaxConflict(c.gsa, c.gsb), c.refused ? PlotMessages::PropertyTaxBoth : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyTax,
    ::testing::Values(TaxCase{"OnlyA", money("12"), money("0"), false}, TaxCase{"OnlyB", money("0"), money("7.5"), false},
                      TaxCase{"Neither", Value(), Value(), false}, TaxCase{"AWithEmptyB", money("12"), Value(), false},
                      TaxCase{"Both", money("12"), money("0.01"), true},
                      TaxCase{"BothSmall", money("0.0001"), money("0.0001"), true},
                      TaxCase{"NegativeB", money("12"), money("-3"), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct AreaCase {
    const char* name;
    Value oldKl;
    Value newKl;
    Value area;
    bool clears;
};

class VirtualArea : public ::testing::TestWithParam<AreaCase> {};

// The area is cleared only when the class changes to virtual from something else (null counts too,
// and "v" is read as "V") and the area is above zero.
TEST_P(VirtualArea, SwitchingToVirtualClearsAnArea)
{
    const AreaCase& c = GetParam();
    EXPECT_EQ(VirtualSwitchClearsArea(c.oldKl, c.newKl, c.area), c.clears);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualArea,
    ::testing::Values(AreaCase{"PhysicalToVirtual", "P", "V", money("25"), true},
                      AreaCase{"NullClassToVirtual", Value(), "V", money("25"), true},
                      AreaCase{"LowerCaseVirtual", "P", "v", money("25"), true},
                      AreaCase{"NoArea", "P", "V", money("0"), false}, AreaCase{"EmptyArea", "P", "V", Value(), false},
                      AreaCase{"BackToPhysical", "V", "P", money("25"), false},
                      AreaCase{"StaysVirtual", "V", "V", money("25"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run of digits, leading zeros dropped: "A12" gives 12 and " 7/2" gives 7. A run beyond
// the int range gives no position, while 2147483647 still fits.
TEST(PlotRules, ReadingPositionIsTheFirstRunOfDigits)
{
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {"12", 12},        {"12a", 12},         {"A12", 12},  {" 7/2", 7},     {"007", 7},
        {"Haus", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt}, {"2147483647", 2147483647}};
    for (const auto& [garten, position] : cases)
        EXPECT_EQ(ReadingPosition(garten), position) << garten.toStdString();
}

// Blanks around the text are allowed and so is a minus sign; a decimal comma or any letter makes
// it no count.
TEST(PlotRules, OnlyAWholeNumberIsACount)
{
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {"3", 3}, {" 12 ", 12}, {"0", 0}, {"-2", -2}, {"abc", std::nullopt}, {"3,5", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, count] : cases)
        EXPECT_EQ(ParseWholeNumber(text), count) << text.toStdString();
}

// Null, zero and negative tenant keys all mean the plot is free.
TEST(PlotRules, NullZeroAndBelowAreFree)
{
    EXPECT_TRUE(IsFreeTenant(Value()));
    EXPECT_TRUE(IsFreeTenant(0));
    EXPECT_TRUE(IsFreeTenant(-1));
    EXPECT_FALSE(IsFreeTenant(1000));
    EXPECT_EQ(TenantKey(Value(qint64(1000))), 1000);
    EXPECT_TRUE(IsVirtualPlot("V"));
    EXPECT_FALSE(IsVirtualPlot(Value()));
    EXPECT_FALSE(IsVirtualPlot("P"));
}

} // namespace
