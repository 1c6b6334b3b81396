/*
 * Works out the shares of one partial payment over an invoice's positions. The single-row edits
 * (typing, right click, Alt right click) each return the row's new share and the new free amount,
 * and each first counts the row's previous share back as free. DistributeShares replaces every
 * share in one pass, and UndistributedAmount reports what the shares leave of the payment.
 */
#include "billing/payments/SplitShares.h"

#include <algorithm>

namespace qel {

ShareEdit EditShare(const SplitRow& row, Money free, Money previous, Money typed)
{
    Money available = free + previous;
    Money z = typed.roundedToCents();
    const Money open = row.open();
    // Typing zero over an existing share clears it and gives the whole previous share back as
    // free.
    if (!previous.isZero() && z.isZero())
        return {Money(), available};
    Money share = z;
    if (available > Money()) {
        z = std::min(z, available);
        // On a charge position the share stays between zero and the open amount. For example,
        // total 100 with 30 paid is open 70: typing 90 with 100 available gives 70 and leaves 30
        // free, while typing 90 with 50 available is cut to 50 first and kept.
        if (row.gbetrag > Money()) {
            if (z < Money())
                share = Money();
            else if (z > open)
                share = std::min(open, available);
            else
                share = z;
        } else if (z < Money() && (z < open || z > -row.bezahlt)) {
            share = z < open ? open : Money();
        } else {
            share = z;
        }
    } else if (row.gbetrag > Money()) {
        if (z < -row.bezahlt || z > Money())
            share = z < Money() ? std::max(available, -row.bezahlt) : Money();
    } else if (z < open || z > Money()) {
        share = z < Money() ? std::max(open, available) : Money();
    }
    return {share, available - share};
}

ShareEdit RightClickShare(const SplitRow& row, Money free, Money previous, bool paymentNegative)
{
    const Money open = row.open();
    // The row's own previous share counts as free: clicking twice gives the same share.
    const Money available = free + previous;
    const Money h = (row.gbetrag > Money() && paymentNegative) ? -open : open;
    // When the free amount covers the open amount the row gets all of it (negated for money paid
    // back on a charge), otherwise whatever is free. For example, open 70 with free 20 and
    // previous 10 gives 30 and leaves 0 free.
    const Money share = (available - open >= Money()) ? h : available;
    return {share, available - share};
}

ShareEdit AltRightClickShare(const SplitRow& row, Money free, Money previous)
{
    const Money share = -row.bezahlt;
    // For example, 30 paid with nothing free or previous gives share -30 and 30 free.
    return {share, free - share + previous};
}

void DistributeShares(QList<SplitRow>& rows, Money payment)
{
    Money left = payment.roundedToCents();
    for (SplitRow& row : rows) {
        row.share = Money();
        // Positions with nothing open (or nothing paid, for a negative payment) get no share, and
        // the remainder never crosses zero. For example, 100 over rows open 70 and 50 gives 70 and
        // 30, and every later row gets 0.
        if (left > Money() && row.open() > Money())
            row.share = std::min(row.open(), left);
        else if (left < Money() && row.bezahlt > Money())
            row.share = std::max(-row.bezahlt, left);
        left -= row.share;
    }
}

Money UndistributedAmount(const QList<SplitRow>& rows, Money payment)
{
    Money left = payment;
    for (const SplitRow& row : rows)
        left -= row.share;
    return left;
}

} // namespace qel
