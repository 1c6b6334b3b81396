#pragma once

#include "foundation/core/Money.h"

#include <QString>

namespace qel {

class TQELR;

// A self-made voucher ("Eigenbeleg") for a payment without a receipt.
struct OwnVoucher {
    QString voucher;     // the number the saved row carries
    QString transaction; // "Vorgang", several lines
    Money amount;
    QString recipient;   // several lines
    QString reason;      // "Grund"
    QString dateText;    // as shown; may be empty
    QString kind;        // the booked account's kind; "E" prints "Einnahme"
};

// Euros and cents of the amount rounded to cents: 12.999 gives 13 and 0, 12.05 gives 12 and 5.
struct EuroCents {
    qint64 euros = 0;
    int cents = 0;
};
EuroCents SplitEuroCents(Money amount);

// Prints the voucher with the definition EIGENBELEG; false when it could not be loaded (the
// report module said why).
bool PrintOwnVoucher(TQELR& reports, const OwnVoucher& voucher);

} // namespace qel
