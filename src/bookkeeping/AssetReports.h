#pragma once

#include "bookkeeping/Assets.h"
#include "foundation/core/Money.h"

#include <QDate>

namespace qel {

namespace db { class Database; }
class TADBs;
class TQELR;

// The depreciation plan of an asset in the temporary table TEMP: one row per schedule year,
// the closing row included (dated 31 December of its year), amounts as exact decimals.
void FillDepreciationPlan(TADBs& temp, const Asset& asset);

struct AssetListSums {
    Money bookValue;     // sum of SALDO
    Money depreciation;  // sum of the depreciation booked in the year
};

// The assets of a register year in TEMP, each with the depreciation booked for it in that year
// (0 without a booking); the sums of book values and depreciation.
AssetListSums FillAssetList(TADBs& temp, db::Database& fibu, int year, const AssetSettings& settings);

// "Abschreibungsplan" of the asset in the preview. False when the definition did not load.
bool PrintDepreciationPlan(TQELR& reports, const Asset& asset);

// "Anlagenübersicht" of the register year in the preview, dated today for the current
// calendar year, else 31 December of the year. False when the definition did not load.
bool PrintAssetList(TQELR& reports, db::Database& fibu, int year, const AssetSettings& settings,
                    const QDate& today = QDate::currentDate());

} // namespace qel
