/*
 * Drives the synthetic fill: GenerateFederation checks the size, creates one SynthRun shared by
 * all steps and runs seven generator functions in a fixed order. Each step gets its own
 * transaction, and its key statements are released before the commit. SynthRun carries the
 * database, the options, the seeded random source and the counts. progress reports only a change
 * of step or of whole percent. nextKey draws one key from the entity's P_GETNEXT_ID procedure.
 */
#include "synth/FederationGenerator.h"

#include "synth/SynthRun.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Transaction.h"

namespace qel::synth {

SynthRun::SynthRun(db::Database& database, const SynthOptions& options)
    : database(database), options(options), random(options.seed)
{
}

void SynthRun::progress(const QString& step, qint64 done, qint64 total)
{
    if (!options.progress)
        return;
    // For example, done 3 of 7 gives 42. A total of zero or less counts as 100.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    if (step == m_lastStep && percent == m_lastPercent)
        return;
    m_lastStep = step;
    m_lastPercent = percent;
    options.progress(step, percent);
}

qint64 SynthRun::nextKey(db::Transaction& transaction, const QString& entity)
{
    db::ResultSet rows = m_keys.in(transaction, QStringLiteral("select ID from P_GETNEXT_ID_%1").arg(entity)).open();
    if (!rows.next())
        throw Error(QStringLiteral("Es konnte kein Schlüssel für %1 gezogen werden.").arg(entity));
    return rows.value(0).toInt64();
}

SynthCounts GenerateFederation(db::Database& database, const SynthOptions& options)
{
    // Members must be at least as many as clubs, so that every club can get one. Zero clubs is
    // rejected.
    if (options.size.clubs < 1 || options.size.members < options.size.clubs)
        throw Error(QStringLiteral("Die Größe des Datenbestands ist ungültig: mindestens ein Verein und ein Mitglied "
                                   "je Verein."));
    SynthRun run(database, options);
    // One transaction per step: big enough to be quick, and a failed step leaves nothing
    // of itself behind. The key statements belong to a step's transaction.
    const auto step = [&](void (*work)(SynthRun&, db::Transaction&)) {
        db::Transaction transaction(database);
        work(run, transaction);
        run.releaseKeys();
        transaction.commit();
    };
    step(GenerateFederationData);
    step(GenerateClubs);
    step(GenerateMembers);
    step(GeneratePlots);
    step(GenerateMeters);
    step(GenerateBilling);
    step(GenerateInsuranceAndWork);
    return run.counts;
}

} // namespace qel::synth
