#pragma once

#include "foundation/core/Money.h"

#include <QString>

namespace qel {

namespace db { class Transaction; }

// Recomputes the balance of one account, or of all accounts, of a year from the opening
// balance and the bookings (the same rule the bookings keep it by).
void RecalcSaldo(db::Transaction& transaction, const QString& account, int year);
void RecalcAllSaldi(db::Transaction& transaction, int year);

// Removes the acquisition booking of an asset (its number and voucher); asset 0 does nothing.
void DelAnlageErstBuch(db::Transaction& transaction, int assetNumber, const QString& voucher);

// Removes the depreciation bookings of an asset from a year on and returns the amount of the
// first positive one (0 when there is none or an argument is 0).
Money DelAfaByANLNR_JAHR(db::Transaction& transaction, int assetNumber, int year);

} // namespace qel
