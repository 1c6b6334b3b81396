#include "billing/payments/PaymentClassification.h"

namespace qel {

namespace {

int signOf(Money m)
{
    return m.isZero() ? 0 : (m > Money() ? 1 : -1);
}

// A, Ü or T as `compared` equals, exceeds or falls short of `reference`.
PaymentMode byComparison(Money compared, Money target)
{
    if (compared == target)
        return PaymentMode::Exact;
    return compared > target ? PaymentMode::Over : PaymentMode::Partial;
}

} // namespace

QString PaymentModeCode(PaymentMode mode)
{
    switch (mode) {
    case PaymentMode::Exact: return QStringLiteral("A");
    case PaymentMode::Over: return QStringLiteral("Ü");
    case PaymentMode::Partial: return QStringLiteral("T");
    case PaymentMode::FeesOnly: return QStringLiteral("M");
    case PaymentMode::None: break;
    }
    return {};
}

PaymentClass ClassifyPayment(Money sum, Money open, Money payment)
{
    const Money s = sum.roundedToCents();
    const Money os = open.roundedToCents();
    const Money z = payment.roundedToCents();
    const Money settled = s - os; // P
    const int S = signOf(s), OS = signOf(os), Z = signOf(z);
    PaymentClass c;
    if (S > 0) {
        if (OS > 0 && Z > 0)
            c = {byComparison(z, os), false, os, z - os};
        else if (os == s && Z < 0)
            c = {};
        else if (OS > 0 && Z < 0)
            c = {byComparison(-z, settled), true, os, z + settled};
        else if (OS == 0 && Z > 0)
            c = {PaymentMode::Over, false, s, z};
        else if (OS == 0 && Z < 0)
            c = {byComparison(-z, s), true, s, z + s};
    } else if (S < 0) {
        if (os == s && Z < 0)
            c = {byComparison(-z, -s), false, s, z - s};
        else if (os == s && Z > 0)
            c = {};
        else if (OS == 0 && Z < 0)
            c = {PaymentMode::Over, false, s, z};
        else if (OS == 0 && Z > 0)
            c = {byComparison(z, -s), true, s, z + s};
        else if (OS < 0 && Z < 0)
            c = {byComparison(-z, -os), false, os, z - os};
        else if (OS < 0 && Z > 0)
            // Mirrors the positive invoice paid back: compared with what was settled.
            c = {byComparison(z, -settled), true, os, z + settled};
    }
    return c;
}

QString OverpaymentLabel(Money s, Money z)
{
    const bool against = (s > Money() && z < Money()) || (s < Money() && z > Money());
    return against ? QStringLiteral("Zusatzkosten") : QStringLiteral("Überzahlung");
}

} // namespace qel
