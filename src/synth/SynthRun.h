#pragma once

// What the generator's steps share while they fill one database: the options, the chance of
// each part, the rows made so far that later steps build on, and the key source.

#include "synth/FederationGenerator.h"
#include "synth/SynthBank.h"
#include "synth/SynthRandom.h"

#include "foundation/core/Money.h"
#include "foundation/db/StatementOnUse.h"

#include <QDate>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace qel {
namespace db { class Transaction; }
namespace synth {

struct SynthPlace {
    QString plz, ort;
};

struct SynthClub {
    qint64 id = 0;
    QString vnr;
    SynthPlace place;
    int members = 0;  // how many the members step gives it
    int plots = 0;    // how many the plots step gives it
    std::vector<qint64> parcels;
    std::vector<qint64> parcelLessors;
};

struct SynthMember {
    qint64 id = 0;
    int club = 0;  // index into SynthRun::clubs
    bool archived = false;
    QDate joined;
    QDate left;
};

struct SynthPlot {
    qint64 id = 0;
    int club = 0;
    bool physical = true;
    bool water = false;
    bool electricity = false;
    qint64 tenant = 0;  // 0: free
};

class SynthRun {
public:
    SynthRun(db::Database& database, const SynthOptions& options);

    db::Database& database;
    const SynthOptions& options;
    SynthRandom random;
    SynthCounts counts;
    std::vector<SynthPlace> places;
    std::unique_ptr<SynthBanks> banks;
    std::vector<SynthClub> clubs;
    std::vector<qint64> lessors;
    std::vector<SynthMember> members;
    std::vector<SynthPlot> plots;

    int firstYear() const { return options.year - 2; }
    // Tells the progress callback, at most once per percent.
    void progress(const QString& step, qint64 done, qint64 total);
    // The next key from the program's key procedure P_GETNEXT_ID_<entity>.
    qint64 nextKey(db::Transaction& transaction, const QString& entity);
    // Drops the key statements before their transaction ends.
    void releaseKeys() { m_keys.clear(); }
    const SynthPlace& place(SynthRandom& r) const { return places[size_t(r.below(int(places.size())))]; }

private:
    int m_lastPercent = -1;
    QString m_lastStep;
    db::StatementCache m_keys;
};

// An amount of whole cents between the two given in cents.
inline Money centsBetween(SynthRandom& random, int lo, int hi)
{
    return Money::fromCents(random.between(lo, hi));
}

// The steps, in the order they run; each writes in the transaction it is given.
void GenerateFederationData(SynthRun& run, db::Transaction& transaction);
void GenerateClubs(SynthRun& run, db::Transaction& transaction);
void GenerateMembers(SynthRun& run, db::Transaction& transaction);
void GeneratePlots(SynthRun& run, db::Transaction& transaction);
void GenerateMeters(SynthRun& run, db::Transaction& transaction);
void GenerateBilling(SynthRun& run, db::Transaction& transaction);
void GenerateInsuranceAndWork(SynthRun& run, db::Transaction& transaction);

} // namespace synth
} // namespace qel
