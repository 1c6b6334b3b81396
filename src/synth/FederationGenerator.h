#pragma once

#include "synth/SynthSize.h"

#include <QString>

#include <functional>

namespace qel {
namespace db { class Database; }
namespace synth {

// What to generate: the size, the seed and the last of the three business years the data
// cover (readings, insurance, prices and settings of that year and the two before it).
// The same seed, size and year give the same data in a database made from the template.
struct SynthOptions {
    SynthSize size;
    quint64 seed = 1;
    int year = 2024;
    // Every club gets the same number of members (for benches that measure one club of a
    // given size); otherwise club sizes vary around the average.
    bool evenClubs = false;
    // Told the step ("Mitglieder") and how far it is (0..100) as the work goes on.
    std::function<void(const QString& step, int percent)> progress;
};

// What was written.
struct SynthCounts {
    int clubs = 0;
    int lessors = 0;
    int parcels = 0;
    int members = 0;
    int archivedMembers = 0;
    int directDebitMembers = 0;
    int partners = 0;
    int plots = 0;
    int virtualPlots = 0;
    int meters = 0;
    int meterChanges = 0;
    int readings = 0;
    int insuredPlots = 0;
    int workHours = 0;
    int clubPresets = 0;
};

// Fills a database made from the main template (and holding no clubs yet) with a synthetic
// federation: the federation's data, prices and billing settings; cadastral districts with
// their rates; clubs with addresses, bank
// data and billing settings; lessors and land parcels; members (partners, archived members,
// direct debit with mandates and transfer); plots of both kinds with tenants, lease history
// and property tax A or B; water and electricity meters with three years of readings and
// meter changes; garden-house insurance conditions and insured plots; work hours; the clubs'
// cost-type prices per year. Everything goes through the program's tables, key procedures,
// triggers and constraints, one transaction per step. Throws qel::Error with the German
// message (nothing of the failed step stays written).
SynthCounts GenerateFederation(db::Database& database, const SynthOptions& options);

} // namespace synth
} // namespace qel
