/*
 * Computes one plot's garden-house insurance premium. Each valued part goes through Graded, flat
 * parts cost their premium when taken, and the sum is rounded to cents once at the end. A plot
 * that is not activated or lacks the base insurance returns all zeros.
 */
#include "billing/InsurancePremium.h"

namespace qel {

namespace {

const Money kRemainder = Money::fromUnits(100); // 0.01

GradedPart flat(bool taken, Money premium)
{
    return taken ? GradedPart{1, premium.roundedToCents()} : GradedPart{};
}

} // namespace

GradedPart Graded(Money value, Money step, Money premiumPerStep)
{
    if (value <= Money() || step <= Money())
        return {};
    // Whole steps first, then one more only when the rest exceeds 0.01: value 2500 with step 1000
    // gives 2 and then 3 steps, while value 2000.01 stays at 2.
    qint64 steps = value.units() / step.units();
    if (value - step.times(steps) > kRemainder)
        ++steps;
    return {int(steps), premiumPerStep.times(steps).roundedToCents()};
}

InsurancePremium ComputeInsurancePremium(const PlotInsurance& plot, const InsuranceConditions& c)
{
    InsurancePremium result;
    if (!plot.activated || !plot.baseInsurance)
        return result;
    // The base keeps four decimals. Only the total below is rounded to cents, so the extra digits
    // of a halved base still count in it.
    result.base = plot.halfYear ? c.basePremium.dividedBy(2).rounded(4) : c.basePremium;
    result.building = Graded(plot.building, c.buildingStep, c.buildingPremium);
    result.contents = Graded(plot.contents, c.contentsStep, c.contentsPremium);
    result.greenhouse = Graded(plot.greenhouse, c.greenhouseStep, c.greenhousePremium);
    result.glass = c.glassGraded ? Graded(plot.glass ? plot.glassValue : Money(), c.glassStep, c.glassPremium)
                                 : flat(plot.glass, c.glassPremium);
    Money sum = result.base + result.building.premium + result.contents.premium + result.greenhouse.premium
        + result.glass.premium;
    for (size_t i = 0; i < 4; ++i) {
        result.extra[i] = c.extraGraded[i] ? Graded(plot.extraValue[i], c.extraStep[i], c.extraPremium[i])
                                           : flat(plot.extraValue[i] > Money(), c.extraPremium[i]);
        sum += result.extra[i].premium;
    }
    result.total = sum.roundedToCents();
    return result;
}

} // namespace qel
