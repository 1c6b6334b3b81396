#pragma once

#include "foundation/core/Money.h"

#include <QList>

namespace qel {

// One position in the partial-payment split: its total, what was paid on it, and the share of
// this payment the user gives it. All amounts are cents.
struct SplitRow {
    int pos = 0;
    Money gbetrag;
    Money bezahlt;
    Money share;
    Money open() const { return gbetrag - bezahlt; }
    bool operator==(const SplitRow&) const = default;
};

// The share after an edit and what is still free to distribute. `free` is the amount not yet
// distributed before the edit, `previous` the row's share before it, `typed` what the user typed.
struct ShareEdit {
    Money share;
    Money free;
    bool operator==(const ShareEdit&) const = default;
};

// Typing a share: the row's previous share is given back, then the typed amount is kept within
// the free amount and within what the position is open (or, for money paid back, what was paid
// on it).
ShareEdit EditShare(const SplitRow& row, Money free, Money previous, Money typed);

// Right click: the row's open amount, as far as the free amount reaches (for money paid back on
// a charge position its negative open amount). With Alt: the paid amount taken back.
ShareEdit RightClickShare(const SplitRow& row, Money free, Money previous, bool paymentNegative);
ShareEdit AltRightClickShare(const SplitRow& row, Money free, Money previous);

// "Aufteilen": the payment over the positions in order, each up to its open amount; money paid
// back down to what was paid on each. Replaces every share.
void DistributeShares(QList<SplitRow>& rows, Money payment);

// What is left to distribute.
Money UndistributedAmount(const QList<SplitRow>& rows, Money payment);

} // namespace qel
