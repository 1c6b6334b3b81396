#pragma once

#include "foundation/core/Money.h"

#include <QString>

namespace qel {

// What a payment received does to its invoice.
enum class PaymentMode {
    None,     // nothing is booked
    Exact,    // "A": settles every position's open amount (or takes back what was paid)
    Over,     // "Ü": more than the reference: the difference goes to a chosen account first
    Partial,  // "T": less: the split over the positions decides
    FeesOnly, // "M": only reminder fees
};

// The letter the payment journal keeps for a mode ("A", "Ü", "T", "M", empty).
QString PaymentModeCode(PaymentMode mode);

struct PaymentClass {
    PaymentMode mode = PaymentMode::None;
    bool refund = false;  // money paid back: the positions' paid amounts are booked back
    Money reference;      // what the payment is compared with; what is left after an overpayment
    Money over;           // the overpayment (or extra cost) booked off first
    bool operator==(const PaymentClass&) const = default;
};

// Classifies payment `z` against the invoice sum `s` and its open amount `os` (reminder fees
// taken out already). Every amount is compared in cents. A credit note partly settled and a
// positive payment mirror the positive invoice paid back.
PaymentClass ClassifyPayment(Money s, Money os, Money z);

// "Überzahlung", or "Zusatzkosten" when the payment runs against the invoice's sign.
QString OverpaymentLabel(Money s, Money z);

} // namespace qel
