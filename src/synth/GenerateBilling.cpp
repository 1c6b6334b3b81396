// The billing data of the three years: the federation's cost-type prices and billing
// settings, each club's billing settings and its cost-type prices (presets for its members
// and its charges towards the federation), through the program's own procedures.

#include "synth/SynthRun.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel::synth {

namespace {

struct Price {
    int idKa;
    int loCents, hiCents;  // the range of the first year's unit price
    int quantity;          // 0: none given
};

// The federation's prices of its cost types (what it charges a club per member, per plot, ...).
const Price FederationPrices[] = {
    {1000, 1500, 2200, 0}, {1100, 700, 1100, 0}, {1200, 0, 0, 0},    {2000, 250, 400, 0}, {2010, 3000, 6000, 1},
    {2200, 180, 320, 0},   {2210, 4000, 9000, 1}, {2300, 5000, 12000, 1}, {2510, 1800, 2600, 0}, {5000, 8, 30, 0},
    {6100, 380, 560, 0},   {6200, 300, 500, 1},   {6210, 600, 900, 1}};

// A club's presets for its members.
const Price MemberPrices[] = {
    {1000, 1500, 2200, 1}, {1010, 3000, 9000, 1}, {1110, 1500, 4000, 1}, {2000, 250, 400, 1}, {2200, 180, 320, 1},
    {2510, 1800, 2600, 1}, {2520, 300, 900, 1},   {4000, 0, 0, 0},       {4050, 100, 500, 1}, {4100, 0, 0, 0},
    {5000, 10, 45, 0},     {5200, 2, 9, 0},       {6000, 1000, 3000, 1}, {6100, 380, 560, 1}, {6200, 300, 500, 1},
    {6300, 1000, 1500, 0}, {7000, 0, 0, 0},       {8200, 800, 1500, 1},  {8300, 2900, 4200, 0}, {9200, 500, 1200, 1},
    {9300, 25000, 55000, 0}};

// The unit price of a year: cents, or for electricity per kWh and water per m³ ten-thousandths
// (those prices keep four decimals).
Money unitPrice(SynthRandom& random, const Price& price, int yearIndex)
{
    qint64 cents = random.between(price.loCents, price.hiCents);
    // Prices rise by about three per cent a year.
    for (int i = 0; i < yearIndex; ++i)
        cents += cents * 3 / 100;
    if (price.idKa == 8300 || price.idKa == 9300)
        return Money::fromUnits(cents);
    return Money::fromCents(cents);
}

} // namespace

void GenerateBilling(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Abrechnungsvorgaben");
    SynthRandom random = run.random.stream(6);
    db::Statement standard(transaction, QStringLiteral("execute procedure P_SET_VB_STANDARD_KA(?, ?)"));
    db::Statement federationPrice(transaction,
                                  QStringLiteral("execute procedure P_SET_VB_KA(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    db::Statement federationSettings(
        transaction, QStringLiteral("insert into T_ABRVORG_VB (ID_VB, JAHR, DELP100, MAHNFRIST1, MAHNFRIST2, "
                                    "MODUS_PACHTZINS, MODUS_PACHTZINS_OEFF, ABRMODUS_LV, LIM_FLAECHE_LAUBE, CALC_GSA, "
                                    "CALC_GSB, APPEND_JAHR, PARZELLENBEITRAG, LV_ALS_SUMME) "
                                    "values (1, ?, ?, 14, 28, 'F', 'G', 'D', ?, 'N', 'N', 'J', 'N', 'N')"));
    db::Statement copyPresets(transaction, QStringLiteral("execute procedure P_COPY_KA_TO_VE(?, ?, ?)"));
    db::Statement clubPrice(transaction,
                            QStringLiteral("execute procedure P_SET_VE_KA(?, ?, ?, ?, ?, ?, ?, 'A', 'N', 'M')"));
    db::Statement clubSettings(
        transaction,
        QStringLiteral("insert into T_ABRVORG_VE (ID_VE, JAHR, DELP100, MAHNFRIST1, MAHNFRIST2, APPEND_JAHR, "
                       "MODUS_PACHTZINS, MODUS_PACHTZINS_OEFF, ABRMODUS_LV, LV_ALS_SUMME, LIM_FLAECHE_LAUBE, CALC_GSA, "
                       "CALC_GSB, GSA_GES, VORSCH_WASSER, VORSCH_ENERGIE, VORSCH_MODE_WASSER, VORSCH_MODE_ENERGIE, "
                       "HZ_WASSER, HZ_ENERGIE, AZ_WASSER_VON, AZ_WASSER_BIS, AZ_ENERGIE_VON, AZ_ENERGIE_BIS, "
                       "AZ_PFSTUNDEN_VON, AZ_PFSTUNDEN_BIS, SOLL_PFLICHTSTUNDEN) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Statement federationDates(transaction, QStringLiteral("update T_KA_VB set DATUM = ? where ID_VB = 1 and JAHR = ?"));
    db::Statement clubDates(transaction, QStringLiteral("update T_VE_SOLL set DATUM = ? where ID_VE = ? and JAHR = ?"));
    db::Statement countPresets(transaction, QStringLiteral("select count(*) from T_VE_SOLL"));

    const int years = run.options.year - run.firstYear() + 1;
    for (int y = 0; y < years; ++y) {
        const int year = run.firstYear() + y;
        const QDate date(year, 1, 2);
        standard.execute({1, year});
        // The procedure dates new rows today; the data are the same whatever day they are made.
        federationDates.execute({date, year});
        SynthRandom prices = run.random.stream(60);  // the same prices each year, risen
        for (const Price& price : FederationPrices) {
            const Money unit = unitPrice(prices, price, y);
            const Money quantity = Money::fromInt(price.quantity);
            federationPrice.execute({1, year, price.idKa, date, quantity, unit, quantity.times(unit).roundedToCents(),
                                     "A", "N"});
        }
        federationSettings.execute({year, Money::fromInt(2), Money::fromInt(24)});
    }

    const qint64 total = qint64(run.clubs.size()) * years;
    qint64 done = 0;
    for (const SynthClub& club : run.clubs) {
        SynthRandom clubPrices = random.stream(quint64(club.id));
        const bool electricityAdvance = random.chance(40);
        const bool waterAdvance = random.chance(40);
        const QString leaseMode = random.chance(80) ? QStringLiteral("F") : QStringLiteral("P");
        for (int y = 0; y < years; ++y) {
            const int year = run.firstYear() + y;
            const QDate date(year, 1, 2);
            SynthRandom prices = clubPrices;  // a club's prices rise from the same base
            clubSettings.execute(
                {club.id, year, Money::fromInt(2), 14, 28, "J", leaseMode, random.chance(70) ? "G" : "P",
                 random.chance(85) ? "D" : "E", "N", Money::fromInt(24), random.chance(30) ? "J" : "N", "N",
                 centsBetween(random, 20000, 250000), waterAdvance ? 50 : 0, electricityAdvance ? 50 : 0, "B", "B",
                 random.chance(50) ? "J" : "N", random.chance(50) ? "J" : "N", QDate(year, 1, 1), QDate(year, 12, 31),
                 QDate(year, 1, 1), QDate(year, 12, 31), QDate(year, 1, 1), QDate(year, 12, 31), Money::fromInt(10)});
            copyPresets.execute({club.id, year, "M"});
            for (const Price& price : MemberPrices) {
                const Money unit = unitPrice(prices, price, y);
                const Money quantity = Money::fromInt(price.quantity);
                clubPrice.execute({club.id, year, price.idKa, date, quantity, unit, Money()});
            }
            // The club's own charges towards the federation, at the federation's prices.
            copyPresets.execute({club.id, year, "V"});
            clubDates.execute({date, club.id, year});
            ++done;
            run.progress(step, done, total);
        }
    }
    db::ResultSet rows = countPresets.open();
    run.counts.clubPresets = rows.next() ? int(rows.value(0).toInt64()) : 0;
}

} // namespace qel::synth
