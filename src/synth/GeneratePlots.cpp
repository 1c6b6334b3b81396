// The clubs' plots: physical ones leased to current members (some free), a few virtual ones
// (clubhouse, car park) without area, each on one of the club's land parcels with its lessor,
// paying property tax A or B, with the lease history the plot form keeps.

#include "synth/SynthNames.h"
#include "synth/SynthRun.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel::synth {

// Walks run.members with one cursor in club order and appends plots to run.plots in that order,
// which the meter step relies on.
void GeneratePlots(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Parzellen");
    // Stream 4 keeps these draws apart from the other steps.
    SynthRandom random = run.random.stream(4);
    db::Statement insert(
        transaction,
        QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_FL, ID_VP, ID_MG, GARTEN, ATT, BEREICH, KL, FLAECHE, WERT, "
                       "GSA, GSB, WASSER, ELT, POS_ZABL_W, POS_ZABL_E, LPACHTWECHSEL, LFLAECHE, BAUART, BJAHR, TOILETTE, "
                       "TOILETTENART, ELTINLAUBE, WAAUSSEN, KOMPOSTBER, BEMERKUNG) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Statement lease(transaction, QStringLiteral("insert into T_PARZ_PACHT (ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) "
                                                    "values (?,?,?,?,?)"));
    static const char* const buildings[] = {"Massiv", "Holz", "Fertigteil", "Mischbau"};
    static const char* const toilets[] = {"Komposttoilette", "Chemietoilette", "Trockentoilette"};
    static const char* const virtualNames[] = {"Vereinsheim", "Parkplatz", "Spielplatz", "Festwiese"};
    // The planned total only scales progress; the count kept at the end is what was made.
    const int total = run.options.size.plots;
    int done = 0;
    // The cursor carries over from club to club.
    size_t member = 0;

    for (int c = 0; c < int(run.clubs.size()); ++c) {
        const SynthClub& club = run.clubs[size_t(c)];
        // The club's current members, in order, each leasing at most one plot; its archived
        // members were the earlier tenants of some plots.
        std::vector<const SynthMember*> current, archived;
        // Needs members grouped by club in ascending club index; a member out of that order ends a
        // club's list early.
        while (member < run.members.size() && run.members[member].club == c) {
            (run.members[member].archived ? archived : current).push_back(&run.members[member]);
            ++member;
        }
        size_t nextTenant = 0;
        // Fewer than 3 plots give no virtual one, 3..59 give one, 60 or more give two, e.g. 60
        // plots give two.
        const int virtuals = club.plots >= 20 ? 1 + (club.plots >= 60 ? 1 : 0) : (club.plots >= 3 ? 1 : 0);
        int waterPos = 0, electricityPos = 0;
        for (int i = 0; i < club.plots; ++i) {
            SynthPlot plot;
            plot.id = run.nextKey(transaction, QStringLiteral("PARZ"));
            plot.club = c;
            // The last `virtuals` indices are virtual, e.g. 58 and 59 of 60 plots.
            plot.physical = i >= club.plots - virtuals ? false : true;
            // Plots go round the parcels in turn, so a club needs at least one parcel.
            const size_t parcel = size_t(i) % club.parcels.size();
            QString garten = QString::number(i + 1);
            Value att;
            if (plot.physical && random.chance(5))
                att = QStringLiteral("a");
            if (!plot.physical)
                garten = QString::fromUtf8(virtualNames[(club.plots - 1 - i) % 4]);
            QDate leaseStart;
            // A physical plot takes the next current member three times in four, otherwise it
            // stays free; members left over when the plots run out lease nothing.
            if (plot.physical && nextTenant < current.size() && !random.chance(4)) {
                const SynthMember& tenant = *current[nextTenant++];
                plot.tenant = tenant.id;
                // The lease begins on the day the tenant joined.
                leaseStart = tenant.joined;
            }
            plot.water = plot.physical && random.chance(90);
            plot.electricity = plot.physical && random.chance(80);
            // Whole units 180..600; virtual plots have no area.
            const Money area = plot.physical ? Money::fromInt(random.between(180, 600)) : Money();
            // Property tax A or B, never both; virtual plots pay none.
            const bool taxA = random.chance(70);
            // 300..3500 cents, i.e. 3.00 to 35.00.
            const Money tax = plot.physical ? centsBetween(random, 300, 3500) : Money();
            // The values follow the column order; POS_ZABL_W and POS_ZABL_E number a club's water
            // and electricity plots 1, 2, … and are 0 where there is none; WERT is 500.00 to
            // 9000.00.
            insert.execute(
                {plot.id, club.id, club.parcels[parcel], club.parcelLessors[parcel],
                 plot.tenant ? Value(plot.tenant) : Value(), garten, att, Areas().pick(random),
                 plot.physical ? "P" : "V", area, plot.physical ? Value(centsBetween(random, 50000, 900000)) : Value(),
                 taxA ? tax : Money(), taxA ? Money() : tax, plot.water ? "J" : "N", plot.electricity ? "J" : "N",
                 plot.water ? ++waterPos : 0, plot.electricity ? ++electricityPos : 0,
                 leaseStart.isValid() ? Value(leaseStart) : Value(),
                 plot.physical ? Value(Money::fromInt(random.between(8, 24))) : Value(),
                 plot.physical ? Value(QString::fromUtf8(random.pick(buildings))) : Value(),
                 plot.physical ? Value(QString::number(random.between(1955, 2015))) : Value(),
                 plot.physical ? "J" : "N", plot.physical ? Value(QString::fromUtf8(random.pick(toilets))) : Value(),
                 plot.electricity ? "J" : "N", plot.water ? "J" : "N", plot.physical ? "J" : "N",
                 random.chance(5) ? Value(QStringLiteral("Hecke an der Wegseite zu hoch.")) : Value()});
            // The lease history: an earlier tenant (a member who left since) where there is one,
            // then the running lease.
            if (plot.tenant) {
                // Three times in ten a random archived member of the same club is taken as earlier
                // tenant.
                if (!archived.empty() && random.chance(30)) {
                    const SynthMember& earlier = *archived[size_t(random.below(int(archived.size())))];
                    // Written only if that member left before the current lease began, so the two
                    // leases do not overlap; otherwise there is no earlier lease.
                    if (earlier.left.isValid() && earlier.left < leaseStart)
                        lease.execute({plot.id, earlier.id, club.id, earlier.joined, earlier.left});
                }
                // The running lease has no end.
                lease.execute({plot.id, plot.tenant, club.id, leaseStart, Value()});
            }
            run.counts.virtualPlots += plot.physical ? 0 : 1;
            run.plots.push_back(plot);
            ++done;
            run.progress(step, done, total);
        }
    }
    // Counts the plots made, virtual ones included.
    run.counts.plots = done;
}

} // namespace qel::synth
