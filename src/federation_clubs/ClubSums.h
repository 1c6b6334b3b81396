#pragma once

#include "foundation/core/Money.h"
#include "foundation/core/Value.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qel {

namespace db { class Database; }

// The counts and areas of a club computed from its plots and land parcels (the club form's
// sum buttons). A plot is free when it has no leaseholder (ID_MG NULL or 0) and virtual when
// its class KL is "V"; a plot without a class counts as a normal one.

// The number of the club's plots of a kind: "B" occupied (not virtual, with a leaseholder),
// "L" free (not virtual, no leaseholder), "V" or "P" of that class, any other letter all
// plots. 0 when the query fails.
int GetAnzParzellen(db::Database& database, int idVe, QChar kind);

enum class ClubSum {
    Parzellen,     // occupied plots
    Leerstehend,   // free plots
    Virtuell,      // virtual plots
    FlaecheKG,     // area of the physical (not virtual) plots
    FlaecheBelegt, // area of the occupied plots
    FlaecheLeer,   // area of the free plots
    FlaecheGes,    // area of all land parcels
    FlaecheOeff,   // public area: land parcels minus occupied plots
};

// What a sum button writes and how it asks.
struct ClubSumInfo {
    ClubSum sum;
    QString field;  // the column of T_VEREINE
    QString prefix; // the question's text before the value
    bool area;      // an area (else a count)
};
const std::vector<ClubSumInfo>& ClubSumInfos();
const ClubSumInfo& ClubSumInfoOf(ClubSum sum);

// The value for one club: a count as Int, an area as Money (square metres, two decimals); a
// missing sum is 0. The public area is std::nullopt when the club has no land-parcel area
// (nothing to subtract from); every other sum has a value. Database errors propagate.
std::optional<Value> ComputeClubSum(db::Database& database, int idVe, ClubSum sum);

// The value as the question shows it: a count as a whole number, an area in the German
// format with its decimals ("1234,5").
QString ClubSumText(const Value& value);

// Computes the sum for every club (ordered by key) and stores it in the club's row, each club
// in a transaction of its own. `progress` is told position and count before each club (and
// 0, 0 at the end); `missingParcels` is asked for a club without land-parcel area (public
// area only): true ends the run, false passes over that club. Failures do not stop the run:
// each is listed ("ID_VE 7: <message>").
struct AllClubsSumResult {
    int updated = 0;
    QStringList failures;
    bool cancelled = false;
};
AllClubsSumResult ApplySumToAllClubs(db::Database& database, ClubSum sum,
                                     const std::function<void(qint64 position, qint64 count)>& progress = {},
                                     const std::function<bool(int idVe)>& missingParcels = {});

} // namespace qel
