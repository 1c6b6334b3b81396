#pragma once

#include "foundation/core/Money.h"

#include <array>

namespace qel {

// The garden-house insurance premium of one plot row in the detailed mode, as the insurance
// dialog shows it. P_GET_TAB_LV_VE computes the same in the database for the charges; both
// follow the rules below.

// A graded part: with value and step above 0 the steps are the whole part of value / step,
// plus one when more than 0.01 remains; the premium is premium-per-step times steps rounded
// to cents. Otherwise no steps and no premium.
struct GradedPart {
    int steps = 0;
    Money premium;
};
GradedPart Graded(Money value, Money step, Money premiumPerStep);

// The conditions of an insurance and year (T_LAUBENVER_POS).
struct InsuranceConditions {
    Money basePremium;                    // BEITRAG_GRUND_LV
    Money buildingStep, buildingPremium;  // WERT_HV_GEB_LV, BEITRAG_HV_GEB_LV
    Money contentsStep, contentsPremium;  // WERT_HV_INVENTAR_LV, BEITRAG_HV_INVENTAR_LV
    Money greenhouseStep, greenhousePremium; // WERT_GEWHAUS_LV, BEITRAG_GEWHAUS_LV
    Money glassStep, glassPremium;        // WERT_GLAS, BEITRAG_GLAS_LV
    bool glassGraded = false;             // STP_GLAS J
    std::array<Money, 4> extraStep{}, extraPremium{}; // WERT_ZV1..4, BEITRAG_ZV1..4
    std::array<bool, 4> extraGraded{};    // STP_ZV1..4 J
};

// A plot's insurance row (T_PARZ_LAUBENVERS).
struct PlotInsurance {
    bool activated = true;       // AKTIVIERT
    bool baseInsurance = true;   // LV
    bool halfYear = false;       // HJBEITRAG
    Money building, contents, greenhouse; // HVLAUBE, HVINVENTAR, WERTGHAUS
    bool glass = false;          // GLASBRUCH
    Money glassValue;            // WERT_GLAS (graded glass)
    std::array<Money, 4> extraValue{}; // WERT_ZV1..4 (flat: taken when above 0)
};

struct InsurancePremium {
    Money base;                 // four decimals (halved under the half-year rule)
    GradedPart building, contents, greenhouse, glass;
    std::array<GradedPart, 4> extra{};
    Money total;                // the sum of the parts rounded to cents
};

// Not activated, or without the base insurance: everything 0. Glass not taken counts with
// the value 0; flat glass costs its premium when taken, a flat additional insurance when its
// value is above 0.
InsurancePremium ComputeInsurancePremium(const PlotInsurance& plot, const InsuranceConditions& conditions);

} // namespace qel
