#pragma once

#include "bookkeeping/Assets.h"
#include "bookkeeping/WaitingPaymentVouchers.h"

#include <QString>

#include <functional>

namespace qel {

namespace db { class Transaction; }

// The voucher of an asset's initial booking as the mask holds it: the circle and its number.
struct AssetVoucher {
    QString prefix;
    qint64 number = 0;
    // The number is only the circle's proposal: the saving transaction draws the real one.
    bool draw = false;
};

// What the mask saves.
struct AssetSave {
    Asset asset;
    QString oldBeleg;          // the voucher of the row's initial booking before the edit
    bool isNew = false;
    bool changed = true;       // the row was modified: its bookings go and it is unbooked again
    bool drawAssetNumber = false; // ANLNR is the counter's proposal: drawn when saved
    AssetVoucher voucher;
    int vornull = 4;
    QString neutral;           // FKNEUT
    WaitingPaymentVouchers waiting; // the numbers of payments waiting for their booking
};

// The rate of a linear schedule: 100 / useful life, to four decimals.
Money LinearRate(int nutzdauer);

// The rate limits of declining balance; the message, empty when the rate is allowed.
QString DecliningRateRefusal(Money prozent, int nutzdauer);

// Remaining life from the booking and acquisition dates (the rate becomes linear for method L
// or a rate of 0). False when the acquisition date lies after the booking date or there is no
// useful life; the row stays as it was then.
bool ApplyRemainingLife(Asset& asset);

// Saves the mask's row in the caller's transaction: a changed row loses its bookings (refused
// when one of them lies in a locked year) and is unbooked again; the voucher is drawn from its
// circle or, when typed, taken (refused when another booking, batch row, asset or waiting
// payment carries it, or when its counter is too large) and moves the circle's counter forward; a new row gets its key and, when
// asked, the asset number `drawAssetNumber` returns. The row as written.
Asset SaveAsset(db::Transaction& transaction, const AssetSave& save, const std::function<int()>& drawAssetNumber);

} // namespace qel
