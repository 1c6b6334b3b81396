// Garden-house insurance: the federation's and each club's conditions of the three years and
// the insured plots; and the work hours the tenants did in the last two years.

#include "synth/SynthRun.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <set>

namespace qel::synth {

namespace {

// Sums insured and premiums of the conditions, in euros.
struct Conditions {
    // The fields come in the same order as conditionValues emits them and as ConditionColumns
    // names them. They are paired as an insured sum followed by its premium, and all are whole
    // euros.
    int base, basePremium, building, buildingPremium, inventory, inventoryPremium, greenhouse, greenhousePremium,
        glass, glassPremium;
};
// The same Standard conditions apply to the federation, every club and, for the base and glass
// sums, every insured plot.
const Conditions Standard{5000, 22, 2500, 6, 1000, 4, 1500, 5, 500, 3};

// Each euro amount becomes cents scaled by (100 + rise), which raises it by rise percent. For
// example, a base of 5000 with rise 6 gives 530000 cents, and a premium of 22 with rise 3 gives
// 2266 cents.
db::Params conditionValues(const Conditions& c, int rise)
{
    const auto euros = [rise](int value) { return Value(Money::fromCents(qint64(value) * (100 + rise))); };
    return {euros(c.base), euros(c.basePremium), euros(c.building), euros(c.buildingPremium), euros(c.inventory),
            euros(c.inventoryPremium), euros(c.greenhouse), euros(c.greenhousePremium), euros(c.glass),
            euros(c.glassPremium)};
}

// This list is spliced into both position inserts, so it must stay in the field order of
// Conditions.
const QString ConditionColumns = QStringLiteral(
    "WERT_GRUND_LV, BEITRAG_GRUND_LV, WERT_HV_GEB_LV, BEITRAG_HV_GEB_LV, WERT_HV_INVENTAR_LV, BEITRAG_HV_INVENTAR_LV, "
    "WERT_GEWHAUS_LV, BEITRAG_GEWHAUS_LV, WERT_GLAS, BEITRAG_GLAS_LV");

} // namespace

void GenerateInsuranceAndWork(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Versicherungen und Arbeitsstunden");
    SynthRandom random = run.random.stream(7);
    // Counts both end years. For example, if firstYear() is two years before options.year, this
    // gives 3.
    const int years = run.options.year - run.firstYear() + 1;

    // One insurance with ID 1 is written for the federation (ID_VB 1). Every club row and every
    // insured plot below refers to that same ID_VER 1.
    db::Statement federation(transaction, QStringLiteral("insert into T_LAUBENVER_VB (ID_VER, ID_VB, VERSICHERUNG) "
                                                         "values (1, 1, 'Laubenversicherung')"));
    federation.execute();
    db::Statement federationYear(transaction, QStringLiteral("insert into T_LAUBENVER_POS_VB (ID_VER, ID_VB, JAHR, %1) "
                                                             "values (1, 1, ?,?,?,?,?,?,?,?,?,?,?)")
                                                  .arg(ConditionColumns));
    db::Statement club(transaction, QStringLiteral("insert into T_LAUBENVER (ID_VE, ID_VER, VERSICHERUNG) "
                                                   "values (?, 1, 'Laubenversicherung')"));
    db::Statement clubYear(transaction, QStringLiteral("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, %1) "
                                                       "values (?, 1, ?,?,?,?,?,?,?,?,?,?,?)")
                                            .arg(ConditionColumns));
    // Year y is raised by 3·y percent: 0, 3, 6, and so on.
    for (int y = 0; y < years; ++y) {
        db::Params values{run.firstYear() + y};
        for (Value& v : conditionValues(Standard, 3 * y))
            values.push_back(std::move(v));
        federationYear.execute(values);
    }
    // Every club gets exactly the federation's conditions for each year.
    for (const SynthClub& c : run.clubs) {
        club.execute({c.id});
        for (int y = 0; y < years; ++y) {
            db::Params values{c.id, run.firstYear() + y};
            for (Value& v : conditionValues(Standard, 3 * y))
                values.push_back(std::move(v));
            clubYear.execute(values);
        }
    }

    // Six in ten leased plots are insured, every year with the same sums.
    db::Statement insured(transaction,
                          QStringLiteral("insert into T_PARZ_LAUBENVERS (ID_PZ, JAHR, ID_VER, AKTIVIERT, LV, HJBEITRAG, "
                                         "VERSNR, ABSCHLUSSDATUM, VERS_SUMME_GES, HVLAUBE, HVINVENTAR, WERTGHAUS, "
                                         "WERT_GLAS, GLASBRUCH) values (?, ?, 1, 'J', 'J', 'N', ?,?,?,?,?,?,?,?)"));
    // Work hours of the tenants in the last two years, on different days.
    db::Statement hours(transaction, QStringLiteral("insert into T_MITGL_ARBL (ID_MG, DATUM, POS, STUNDEN, BEMERKUNG) "
                                                    "values (?, ?, 1, ?, ?)"));
    static const char* const tasks[] = {"Wegepflege", "Hecke geschnitten", "Vereinsheim gestrichen", "Laubsammlung",
                                        "Sommerfest aufgebaut", "Wasserleitung winterfest gemacht"};
    // done counts plots without a tenant as well, so progress still reaches plots.size().
    qint64 done = 0;
    for (const SynthPlot& plot : run.plots) {
        ++done;
        // Plots without a tenant get neither insurance nor work hours.
        if (!plot.tenant)
            continue;
        if (random.chance(60)) {
            // The sums are drawn once per plot and written unchanged for every year. Unlike the
            // conditions, they do not rise.
            const Money building = Money::fromInt(random.between(0, 8) * 500);
            const Money inventory = Money::fromInt(random.between(0, 4) * 500);
            const Money greenhouse = random.chance(20) ? Money::fromInt(1500) : Money();
            const bool glass = random.chance(25);
            const QDate since = random.dateBetween(QDate(run.firstYear() - 10, 1, 1), QDate(run.firstYear(), 1, 1));
            // For example, plot 42 gets the policy number "LV-0000042".
            const QString number = QStringLiteral("LV-%1").arg(plot.id, 7, 10, QLatin1Char('0'));
            for (int y = 0; y < years; ++y) {
                // The total is base + building + inventory + greenhouse. Glass appears in its own
                // column and is not added to the total.
                insured.execute({plot.id, run.firstYear() + y, number, since,
                                 Money::fromInt(Standard.base) + building + inventory + greenhouse, building, inventory,
                                 greenhouse, glass ? Money::fromInt(Standard.glass) : Money(), glass ? "J" : "N"});
            }
            ++run.counts.insuredPlots;
        }
        // Covers options.year − 1 and options.year, starting from these same years whatever
        // firstYear() is.
        for (int year = run.options.year - 1; year <= run.options.year; ++year) {
            std::set<int> days;
            const int entries = random.below(4);
            for (int e = 0; e < entries; ++e) {
                const int day = random.between(60, 300);
                // POS is always 1, so a repeated day would repeat the row's position for that
                // tenant. Such a draw is dropped rather than redrawn, which leaves fewer entries.
                if (!days.insert(day).second)
                    continue;
                // The day offset 60 to 300 is counted from January 1. Hours come in half steps: 2
                // × 50 cents is 1.00, and 16 × 50 cents is 8.00.
                hours.execute({plot.tenant, QDate(year, 1, 1).addDays(day),
                               Money::fromCents(qint64(random.between(2, 16)) * 50), QString::fromUtf8(random.pick(tasks))});
                ++run.counts.workHours;
            }
        }
        run.progress(step, done, qint64(run.plots.size()));
    }
    // Marks the step complete even when run.plots is empty and the loop never reported progress.
    run.progress(step, 1, 1);
}

} // namespace qel::synth
