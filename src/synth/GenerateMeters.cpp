// Water and electricity meters of the plots with a reading each autumn of the three years,
// some meters changed on the way (the old one read out and put out of use), and each club's
// main meters reading what its plots used and a little more.

#include "synth/SynthRun.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <map>

namespace qel::synth {

namespace {

// One kind of plot meter: its numbers start with the prefix, validYears sets both its calibration
// year and its valid-until year, and each year's use is drawn evenly between lowUse and highUse
// tenths.
struct MeterKind {
    const char* prefix;      // of the meter numbers
    int validYears;          // calibration period (the meter classes' "Eichfrist")
    int lowUse, highUse;     // yearly use in tenths of a unit
};

// Water uses 30..800 tenths (3.0 to 80.0 units) a year; with six years its calibration year falls
// 1 to 5 years before the first year, electricity's 1 to 7.
const MeterKind Water{"W", 6, 30, 800};
const MeterKind Electricity{"E", 8, 800, 15000};

// Holds one prepared insert into a plot meter table and one into its "_ABL" reading table, whose
// key comes from the named sequence; one writer per table lets water and electricity share the
// code.
class MeterWriter {
public:
    MeterWriter(db::Transaction& transaction, const QString& table, const QString& sequence)
        : m_meter(transaction, QStringLiteral("insert into %1 (ID_PZ, ZNUMMER, AKTIV, ASTAND, ANGELEGT, EICHJAHR, "
                                              "GUELTIG_BIS, INFO) values (?,?,?,?,?,?,?,?)").arg(table)),
          m_reading(transaction, QStringLiteral("insert into %1_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, "
                                                "VERBRAUCH, BEM) values (next value for %2,?,?,?,?,?,?,?)")
                                     .arg(table, sequence))
    {
    }

    // The meters of one plot over the years; returns the use per year (in tenths).
    std::map<int, qint64> plot(SynthRun& run, SynthRandom& random, const SynthPlot& plot, const MeterKind& kind,
                               int& serial)
    {
        // Keyed by year; in a change year it sums the old meter's last use and the new meter's
        // autumn use.
        std::map<int, qint64> used;
        const int first = run.firstYear();
        const int last = run.options.year;
        // One meter in ten is changed in spring of the second or third year.
        const int changeYear = random.chance(10) ? random.between(first + 1, last) : 0;
        // The shared serial is raised before use, so serial 41 gives "W000042"; arg pads to six
        // digits but does not cut longer numbers.
        QString number = QStringLiteral("%1%2").arg(QLatin1String(kind.prefix)).arg(++serial, 6, 10, QLatin1Char('0'));
        // Whole units 0..5000, kept in tenths as everywhere here.
        qint64 reading = qint64(random.between(0, 5000)) * 10;  // tenths
        // Calibrated 1 to validYears-1 years before the first year; with first 2022 water gives
        // 2017..2021, valid until 2023..2027.
        const int calibrated = first - 1 - random.below(kind.validYears - 1);
        // A meter that will be replaced is written inactive from the start; every first meter
        // counts as installed on 1 April of the year before the first.
        addMeter(run, plot, number, changeYear == 0, reading, QDate(first - 1, 4, 1), calibrated,
                 calibrated + kind.validYears, QString());
        for (int year = first; year <= last; ++year) {
            if (year == changeYear) {
                // Read out at the change, then the new meter from zero.
                const QDate changed(year, 5, random.between(2, 28));
                // About a third of a year's use (integer division), e.g. 800 / 3 = 266 tenths at
                // most for water.
                const qint64 use = random.between(kind.lowUse, kind.highUse) / 3;
                addReading(run, plot, number, changed, reading, reading + use, QStringLiteral("Zählerwechsel"));
                reading += use;
                used[year] += use;
                // The replacement draws the next serial, so its number differs from every earlier
                // one.
                number = QStringLiteral("%1%2").arg(QLatin1String(kind.prefix)).arg(++serial, 6, 10, QLatin1Char('0'));
                reading = 0;
                addMeter(run, plot, number, true, 0, changed, year, year + kind.validYears,
                         QStringLiteral("Ersatz für Zähler nach Wechsel %1").arg(year));
                ++run.counts.meterChanges;
            }
            // The autumn reading goes to whatever meter is current, so in a change year the plot
            // uses about four thirds of a year.
            const qint64 use = random.between(kind.lowUse, kind.highUse);
            addReading(run, plot, number, QDate(year, 10, random.between(1, 25)), reading, reading + use, QString());
            reading += use;
            used[year] += use;
        }
        return used;
    }

private:
    // Tenths are scaled by 1000 for Money::fromUnits, so 15 tenths become 15000 units.
    static Money tenths(qint64 value) { return Money::fromUnits(value * 1000); }

    void addMeter(SynthRun& run, const SynthPlot& plot, const QString& number, bool active, qint64 start,
                  const QDate& since, int calibrated, int validUntil, const QString& info)
    {
        // AKTIV takes "J" or "N"; an empty info is written as a null value.
        m_meter.execute({plot.id, number, active ? "J" : "N", tenths(start), since, calibrated, validUntil,
                         info.isEmpty() ? Value() : Value(info)});
        ++run.counts.meters;
    }
    void addReading(SynthRun& run, const SynthPlot& plot, const QString& number, const QDate& date, qint64 from,
                    qint64 to, const QString& remark)
    {
        // The use is computed from the same two tenths values as the readings, so VERBRAUCH always
        // equals ENDSTAND minus ANFSTAND.
        m_reading.execute({plot.id, number, date, tenths(from), tenths(to), tenths(to - from),
                           remark.isEmpty() ? Value() : Value(remark)});
        ++run.counts.readings;
    }

    db::Statement m_meter;
    db::Statement m_reading;
};

} // namespace

// Reads run.plots and run.clubs, so it needs the plots step to have run; it draws from stream 5
// alone.
void GenerateMeters(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Zähler und Ablesungen");
    SynthRandom random = run.random.stream(5);
    MeterWriter water(transaction, QStringLiteral("T_PARZ_WZ"), QStringLiteral("G_ID_WZAB"));
    MeterWriter electricity(transaction, QStringLiteral("T_PARZ_EZ"), QStringLiteral("G_ID_EZAB"));
    // What each club's plots used per year, for its main meters.
    std::vector<std::map<int, qint64>> clubWater(run.clubs.size()), clubElectricity(run.clubs.size());
    // One counter for both writers, so water and electricity meters never share a serial.
    int serial = 0;
    // A plot without water or electricity gets no meter of that kind and adds nothing to its
    // club's totals.
    for (size_t i = 0; i < run.plots.size(); ++i) {
        const SynthPlot& plot = run.plots[i];
        if (plot.water)
            for (const auto& [year, use] : water.plot(run, random, plot, Water, serial))
                clubWater[size_t(plot.club)][year] += use;
        if (plot.electricity)
            for (const auto& [year, use] : electricity.plot(run, random, plot, Electricity, serial))
                clubElectricity[size_t(plot.club)][year] += use;
        // Progress counts plots, not meters.
        run.progress(step, qint64(i + 1), qint64(run.plots.size()));
    }

    // The main meters: what the plots used and a loss of a few per cent.
    const auto mainMeters = [&](const QString& table, const QString& sequence, const char* prefix,
                                const std::vector<std::map<int, qint64>>& used) {
        // Main meters are always active with multiplier 1, fixed in the SQL.
        db::Statement meter(transaction, QStringLiteral("insert into %1 (ID_VE, ZNUMMER, AKTIV, ASTAND, MULTIPLIKATOR, "
                                                        "ANGELEGT, EICHJAHR, GUELTIG_BIS) values (?,?,'J',?,1,?,?,?)")
                                             .arg(table));
        db::Statement reading(transaction,
                              QStringLiteral("insert into %1_ABL (ID_ABL, ID_VE, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, "
                                             "VERBRAUCH) values (next value for %2,?,?,?,?,?,?)")
                                  .arg(table, sequence));
        for (size_t c = 0; c < run.clubs.size(); ++c) {
            // Prefix, "H-" and the club's vnr, e.g. "W" and vnr "007" give "WH-007".
            const QString number = QStringLiteral("%1H-%2").arg(QLatin1String(prefix), run.clubs[c].vnr);
            // Whole units 1000..90000, in tenths.
            qint64 value = qint64(random.between(1000, 90000)) * 10;
            // Installed 1 March of the year before the first, calibrated that year and valid until
            // seven years after the first.
            meter.execute({run.clubs[c].id, number, Money::fromUnits(value * 1000), QDate(run.firstYear() - 1, 3, 1),
                           run.firstYear() - 1, run.firstYear() + 7});
            for (int year = run.firstYear(); year <= run.options.year; ++year) {
                // find, since the map is const; a year without any plot use gives 0.
                const auto it = used[c].find(year);
                const qint64 plots = it == used[c].end() ? 0 : it->second;
                // Adds a 2..9 per cent loss by integer division: 1000 tenths at 5 % give 1050, but
                // 10 tenths at 9 % add nothing.
                const qint64 use = plots + plots * random.between(2, 9) / 100;
                // Read on 28 October, after every plot reading (1 to 25 October).
                reading.execute({run.clubs[c].id, number, QDate(year, 10, 28), Money::fromUnits(value * 1000),
                                 Money::fromUnits((value + use) * 1000), Money::fromUnits(use * 1000)});
                value += use;
            }
        }
    };
    // Water first, then electricity, both drawing further from the same stream, so swapping them
    // changes the values.
    mainMeters(QStringLiteral("T_HAUPT_WZ"), QStringLiteral("G_ID_HWZAB"), "W", clubWater);
    mainMeters(QStringLiteral("T_HAUPT_EZ"), QStringLiteral("G_ID_HEZAB"), "E", clubElectricity);
}

} // namespace qel::synth
