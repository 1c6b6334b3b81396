#pragma once

#include "billing/charges/MediaChargeData.h"

#include <QString>
#include <functional>
#include <vector>

namespace qel { class Prompter; }
namespace qel::db { class Database; class Transaction; }

namespace qel::charges {

// The club's billing settings of the year as the electricity and water charges use them.
struct MediaRunSettings {
    MediaSettings electricity;
    MediaSettings water;
    bool appendYear = false;
    // The settings part of the signature stored with each charge (everything but the member's
    // status, exemptions and the row's calculation kind).
    QString modeLease, modeInsurance, modePublicLease;
    bool mainMetersWater = false, mainMetersElectricity = false, insuranceAsTotal = false;
};

// The club's settings row of the year; throws qel::Error with the German message when the club
// has none.
MediaRunSettings ReadMediaRunSettings(db::Transaction& transaction, int idVe, int year);

// Recomputes the electricity and water charges of a club's members for a year: one transaction
// per member, club-wide sums once per run. Errors are shown through the prompter; a run that
// stops returns false and leaves the member it stopped at as it was.
class MediaChargeRun {
public:
    MediaChargeRun(db::Database& database, Prompter& prompter);

    // Receives every protocol line.
    std::function<void(const QString&)> protocol;
    // Called after each member: members done, members in all.
    std::function<void(int, int)> progress;

    // Every member of the club that is not archived and has charge rows of these cost types
    // in the year (all electricity and water cost types when the list is empty).
    bool runClub(int idVe, int year, const std::vector<int>& costTypes = {});
    // One member's rows of these cost types.
    bool runMember(int idVe, int year, int idMg, const std::vector<int>& costTypes = {});

private:
    bool run(int idVe, int year, const std::vector<int>& members, const std::vector<int>& costTypes);

    db::Database& m_db;
    Prompter& m_prompter;
};

} // namespace qel::charges
