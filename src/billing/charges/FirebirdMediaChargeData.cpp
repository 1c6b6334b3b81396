/*
 * Reads meters, readings and club-wide consumption figures for electricity or water from the main
 * database, for the media charge computation. Table and column names are chosen per medium by
 * code, and each statement is prepared once through the object's statement cache and run in the
 * transaction currently bound. use() rebinds the object to another transaction, data source and
 * year, so it should come before reads for a new member. Member values (plots, prices, units) go
 * through the ChargeDataSource, so they match what the charge computation read. Meters, readings
 * and club sums are queried directly.
 */
#include "billing/charges/FirebirdMediaChargeData.h"

#include "billing/charges/ChargeDataSource.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel::charges {

namespace {

// Table and column names by medium, from code only.
struct Names {
    QString meters;       // the plots' meters
    QString readings;     // their readings
    QString mainReadings; // readings of the club's main meters
    QString connection;   // the plot's connection flag
};

// Only Electricity picks the EZ tables and the ELT flag; any other medium gets the water tables
// and the WASSER flag.
Names namesOf(Medium medium)
{
    if (medium == Medium::Electricity)
        return {QStringLiteral("T_PARZ_EZ"), QStringLiteral("T_PARZ_EZ_ABL"), QStringLiteral("T_HAUPT_EZ_ABL"),
                QStringLiteral("ELT")};
    return {QStringLiteral("T_PARZ_WZ"), QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("T_HAUPT_WZ_ABL"),
            QStringLiteral("WASSER")};
}

// Cost type base of the medium. Consumption is base + 300 (8300 or 9300), and the loss presets are
// base + 500, 510 and 520 (for water: 9500, 9510, 9520).
int base(Medium medium) { return medium == Medium::Electricity ? 8000 : 9000; }

// A period needs both dates valid. With either one invalid, openReadings and subMeterTotal drop
// the date condition, while mainMeterTotal and plotConsumption return nothing.
bool hasPeriod(const QDate& from, const QDate& to) { return from.isValid() && to.isValid(); }

// The plots in key order. Sorted here: an "order by" on the key makes the server walk the key
// index of every plot instead of the index of the condition.
std::vector<MediaPlot> plots(db::Statement& statement, const db::Params& params)
{
    std::vector<MediaPlot> result;
    db::ResultSet rows = statement.open(params);
    // Columns come in the order ID_PZ, GARTEN, ATT; the two strings are trimmed.
    while (rows.next())
        result.push_back({rows.value(0).toInt(), rows.value(1).toString().trimmed(), rows.value(2).toString().trimmed()});
    std::sort(result.begin(), result.end(), [](const MediaPlot& a, const MediaPlot& b) { return a.idPz < b.idPz; });
    return result;
}

// Gives the first column of the first row, or a default Money when the statement returns no row.
Money firstMoney(db::Statement& statement, const db::Params& params)
{
    db::ResultSet rows = statement.open(params);
    Money value;
    if (rows.next())
        value = rows.value(0).toMoney();
    rows.close();
    return value;
}

} // namespace

// Stores pointers rather than references so that use() can rebind them later; m_year is set only
// by use().
FirebirdMediaChargeData::FirebirdMediaChargeData(db::Transaction& transaction, ChargeDataSource& source)
    : m_transaction(&transaction), m_source(&source)
{
}

FirebirdMediaChargeData::~FirebirdMediaChargeData() = default;

// memberPlots reads the plots of m_year, so this must be called with the member's year before
// memberPlots is used.
void FirebirdMediaChargeData::use(db::Transaction& transaction, ChargeDataSource& source, int year)
{
    m_transaction = &transaction;
    m_source = &source;
    m_year = year;
}

// Marks the meter's open readings with no or zero consumption as 'ABGERECHNET'. openReadings only
// takes readings whose RENR is empty, so it no longer returns these.
void FirebirdMediaChargeData::closeZeroReadings(Medium medium, int idPz, const QString& meter)
{
    statement(QStringLiteral("update %1 set RENR = 'ABGERECHNET' where ID_PZ = ? and ZNUMMER = ? "
                             "and (RENR is null or RENR = '') and (VERBRAUCH is null or VERBRAUCH = 0)")
                  .arg(namesOf(medium).readings))
        .execute({idPz, meter});
}

// Statements are cached by their SQL text. Each medium's table names, and openReadings with and
// without a period, therefore make separate entries.
db::Statement& FirebirdMediaChargeData::statement(const QString& sql)
{
    return m_statements.in(*m_transaction, sql);
}

// For water this is the unit of cost type 9300; for electricity, that of 8300.
QString FirebirdMediaChargeData::consumptionUnit(Medium medium)
{
    return m_source->costTypeUnit(base(medium) + 300);
}

std::vector<MediaPlot> FirebirdMediaChargeData::memberPlots(Medium medium, int idMg)
{
    // The member's plots as the charge computation read them (in key order), with a connection.
    std::vector<MediaPlot> result;
    // Keeps the plots whose connection flag for the medium (elt or wasser) is set, in the data
    // source's order.
    for (const PlotFacts& plot : m_source->plots(idMg, m_year))
        if (medium == Medium::Electricity ? plot.elt : plot.wasser)
            result.push_back({plot.idPz, plot.garten, plot.att});
    return result;
}

// The club's plots that have the medium's connection flag 'J' but no member (ID_MG null or 0),
// sorted by plot id in plots().
std::vector<MediaPlot> FirebirdMediaChargeData::vacantPlots(Medium medium, int idVe)
{
    return plots(statement(QStringLiteral("select P.ID_PZ, P.GARTEN, P.ATT from T_PARZ P where P.%1 = 'J' and P.ID_VE = ? "
                                          "and (P.ID_MG is null or P.ID_MG = 0)")
                               .arg(namesOf(medium).connection)),
                 {idVe});
}

// The plot's meters ordered by number. AKTIV 'J' becomes true, and the left join adds the plot's
// garden and ATT, trimmed; the meter number stays as stored.
std::vector<PlotMeter> FirebirdMediaChargeData::plotMeters(Medium medium, int idPz)
{
    db::ResultSet rows = statement(QStringLiteral("select Z.ZNUMMER, Z.AKTIV, Z.GUTHABEN, P.GARTEN, P.ATT from %1 Z "
                                                  "left join T_PARZ P on P.ID_PZ = Z.ID_PZ where Z.ID_PZ = ? "
                                                  "order by Z.ZNUMMER")
                                       .arg(namesOf(medium).meters))
                             .open({idPz});
    std::vector<PlotMeter> meters;
    while (rows.next())
        meters.push_back({rows.value(0).toString(), rows.value(1).toString() == QStringLiteral("J"),
                          rows.value(2).toMoney(), rows.value(3).toString().trimmed(), rows.value(4).toString().trimmed()});
    return meters;
}

// Uninvoiced readings of one meter, limited to the period when one is given (between includes both
// ends). They are ordered by date and then id, so readings on the same day keep their entry order.
std::vector<MeterReading> FirebirdMediaChargeData::openReadings(Medium medium, int idPz, const QString& meter,
                                                                const QDate& from, const QDate& to)
{
    QString sql = QStringLiteral("select A.ID_ABL, A.DATUM, A.ANFSTAND, A.ENDSTAND, A.VERBRAUCH from %1 A "
                                 "where A.ID_PZ = ? and A.ZNUMMER = ? and (A.RENR is null or A.RENR = '')")
                      .arg(namesOf(medium).readings);
    db::Params params{idPz, meter};
    if (hasPeriod(from, to)) {
        sql += QStringLiteral(" and A.DATUM between ? and ?");
        params.push_back(from);
        params.push_back(to);
    }
    sql += QStringLiteral(" order by A.DATUM, A.ID_ABL");
    db::ResultSet rows = statement(sql).open(params);
    std::vector<MeterReading> readings;
    while (rows.next())
        readings.push_back({rows.value(0).toInt64(), rows.value(1).toDate(), rows.value(2).toMoney(),
                            rows.value(3).toMoney(), rows.value(4).toMoney()});
    return readings;
}

std::optional<Money> FirebirdMediaChargeData::memberPrice(int idMg, int idKa, int year)
{
    return m_source->memberPrice(idMg, idKa, year);
}

// The most recent invoiced quantity of the cost type for this meter: the highest year first, then
// the highest row id within that year. Returns nullopt when nothing has been invoiced.
std::optional<Money> FirebirdMediaChargeData::lastInvoicedConsumption(int idKa, int idPz, const QString& meter)
{
    // By plot and meter number: meter numbers repeat across clubs.
    db::ResultSet rows = statement(QStringLiteral("select first 1 BMENGE from T_MG_SOLL where ID_PZ = ? and ZNUMMER = ? "
                                                  "and ID_KA = ? and not (RENR is null or RENR = '') "
                                                  "order by JAHR desc, ID_SOLL desc"))
                             .open({idPz, meter, idKa});
    std::optional<Money> quantity;
    if (rows.next())
        quantity = rows.value(0).toMoney();
    rows.close();
    return quantity;
}

// First tries the active meter created last, with a missing creation date sorted last and ties
// broken by the highest number. Without an active meter it takes the meter of the latest reading,
// ordered by that meter's creation date, then the reading date, then the reading id. The left join
// keeps readings whose meter row no longer exists. Returns an empty string when neither query
// finds a row.
QString FirebirdMediaChargeData::advanceMeter(Medium medium, int idPz)
{
    const Names names = namesOf(medium);
    QString meter;
    {
        db::ResultSet rows = statement(QStringLiteral("select first 1 ZNUMMER from %1 where ID_PZ = ? and AKTIV = 'J' "
                                                      "order by ANGELEGT desc nulls last, ZNUMMER desc")
                                           .arg(names.meters))
                                 .open({idPz});
        if (rows.next())
            meter = rows.value(0).toString();
        rows.close();
    }
    if (!meter.isEmpty())
        return meter;
    db::ResultSet rows = statement(QStringLiteral("select first 1 A.ZNUMMER from %1 A left join %2 Z "
                                                  "on Z.ID_PZ = A.ID_PZ and Z.ZNUMMER = A.ZNUMMER where A.ID_PZ = ? "
                                                  "order by Z.ANGELEGT desc nulls last, A.DATUM desc nulls last, "
                                                  "A.ID_ABL desc")
                                       .arg(names.readings, names.meters))
                             .open({idPz});
    if (rows.next())
        meter = rows.value(0).toString();
    rows.close();
    return meter;
}

// Sums invoiced and open readings alike, with no RENR condition. mainMeterTotal, by contrast,
// counts only open main readings. Without a period the sum covers every reading of the club's
// plots.
Money FirebirdMediaChargeData::subMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to)
{
    // The club's own plots only: the loss compares the club's main meters with its sub-meters.
    QString sql = QStringLiteral("select sum(A.VERBRAUCH) from %1 A join T_PARZ P on P.ID_PZ = A.ID_PZ "
                                 "where P.ID_VE = ?")
                      .arg(namesOf(medium).readings);
    db::Params params{idVe};
    if (hasPeriod(from, to)) {
        sql += QStringLiteral(" and A.DATUM between ? and ?");
        params.push_back(from);
        params.push_back(to);
    }
    return firstMoney(statement(sql), params);
}

// Looks for the member-related ('M') presets of the three loss cost types. No row gives the
// default LossPreset, and one row gives found with its amount and quantity. At a second row it
// stops and returns the second flag set without values. For example, with rows for 9500 and 9510,
// the first row fills the preset and the second returns {false, true}.
LossPreset FirebirdMediaChargeData::lossPreset(Medium medium, int idVe, int year)
{
    const int b = base(medium);
    db::ResultSet rows = statement(QStringLiteral("select EBETRAG, BMENGE from T_VE_SOLL where ID_VE = ? "
                                                  "and ID_KA in (?, ?, ?) and JAHR = ? and BEZUG = 'M'"))
                             .open({idVe, b + 500, b + 510, b + 520, year});
    LossPreset preset;
    while (rows.next()) {
        if (preset.found) {
            rows.close();
            return {false, true, {}, {}};
        }
        preset = {true, false, rows.value(0).toMoney(), rows.value(1).toMoney()};
    }
    return preset;
}

// Returns nullopt without a period, and also when the sum comes back empty because no open main
// reading lies in the period.
std::optional<Money> FirebirdMediaChargeData::mainMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to)
{
    if (!hasPeriod(from, to))
        return std::nullopt;
    db::ResultSet rows = statement(QStringLiteral("select sum(A.VERBRAUCH) from %1 A where A.ID_VE = ? "
                                                  "and (A.RENR = '' or A.RENR is null) and A.DATUM between ? and ?")
                                       .arg(namesOf(medium).mainReadings))
                             .open({idVe, from, to});
    std::optional<Money> total;
    if (rows.next() && !rows.value(0).isEmpty())
        total = rows.value(0).toMoney();
    rows.close();
    return total;
}

// Counts the club's plots that have a member (ID_MG > 0) and the connection flag; these are the
// plots vacantPlots leaves out.
int FirebirdMediaChargeData::connectedPlots(Medium medium, int idVe)
{
    db::ResultSet rows = statement(QStringLiteral("select count(*) from T_PARZ where ID_MG > 0 and %1 = 'J' and ID_VE = ?")
                                       .arg(namesOf(medium).connection))
                             .open({idVe});
    int count = 0;
    if (rows.next())
        count = rows.value(0).toInt();
    rows.close();
    return count;
}

// The positive consumption of one plot in the period, with invoiced readings included. The join on
// T_PARZ limits it to plots of the given club. Without a period it returns a default Money.
Money FirebirdMediaChargeData::plotConsumption(Medium medium, int idVe, int idPz, const QDate& from, const QDate& to)
{
    if (!hasPeriod(from, to))
        return {};
    return firstMoney(statement(QStringLiteral("select sum(A.VERBRAUCH) from %1 A join T_PARZ P on P.ID_PZ = A.ID_PZ "
                                               "where P.ID_VE = ? and A.ID_PZ = ? and A.VERBRAUCH > 0 "
                                               "and A.DATUM between ? and ?")
                                    .arg(namesOf(medium).readings)),
                      {idVe, idPz, from, to});
}

} // namespace qel::charges
