#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qel::charges {

// Electricity and water are charged by one computation; only tables, cost-type ids, settings
// and texts differ.
enum class Medium { Electricity, Water };

// The club's settings of the year for one medium.
struct MediaSettings {
    QDate periodFrom;          // billing period; a null date counts as not set
    QDate periodTo;
    bool totalFromMainMeters = false; // the club total of the loss from the main meters
    int advancePercent = 0;           // advance in percent of the basis consumption
    QString advanceMode = QStringLiteral("O"); // "B": last invoiced consumption, else open readings

    bool hasPeriod() const { return periodFrom.isValid() && periodTo.isValid(); }
};

// A plot with a connection, as the member's (or the club's vacant) plots are listed.
struct MediaPlot {
    int idPz = 0;
    QString garden;
    QString addition;
};

// A meter of a plot, with the plot's garden number and addition.
struct PlotMeter {
    QString meter;
    bool inUse = false;
    Money credit;
    QString garden;
    QString addition;
};

// A reading of a plot meter.
struct MeterReading {
    qint64 idAbl = 0;
    QDate date;
    Money before;
    Money after;
    Money consumption;
};

// The club's loss preset of the year (price-preset row of 8500, 8510 or 8520).
struct LossPreset {
    bool found = false;
    bool ambiguous = false; // more than one of the three: neither total nor price is taken
    Money unitPrice;
    Money total;
};

// What the computation reads. The Firebird implementation reads bound statements; the tests
// drive the computation with a fixture.
class MediaChargeData {
public:
    virtual ~MediaChargeData() = default;

    // The unit of the consumption cost type (8300/9300) as written in the cost types, empty
    // when none is set.
    virtual QString consumptionUnit(Medium medium) = 0;

    // The member's plots with a connection of the medium, and the club's vacant ones.
    virtual std::vector<MediaPlot> memberPlots(Medium medium, int idMg) = 0;
    virtual std::vector<MediaPlot> vacantPlots(Medium medium, int idVe) = 0;

    // The plot's meters, by meter number.
    virtual std::vector<PlotMeter> plotMeters(Medium medium, int idPz) = 0;
    // The meter's open readings (no invoice number), within the period when both dates are
    // valid, by date.
    virtual std::vector<MeterReading> openReadings(Medium medium, int idPz, const QString& meter,
                                                   const QDate& from, const QDate& to) = 0;

    // The member's unit price of a cost type and year (the row that belongs to no plot).
    virtual std::optional<Money> memberPrice(int idMg, int idKa, int year) = 0;
    // The quantity of the meter's last invoiced consumption charge (cost type 8300/9300).
    virtual std::optional<Money> lastInvoicedConsumption(int idKa, int idPz, const QString& meter) = 0;
    // The meter the plot's advance row is written for: the newest meter in use, else the meter
    // of the newest reading; empty when the plot has neither.
    virtual QString advanceMeter(Medium medium, int idPz) = 0;

    // Club-wide values of the loss.
    virtual Money subMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to) = 0;
    virtual LossPreset lossPreset(Medium medium, int idVe, int year) = 0;
    virtual std::optional<Money> mainMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to) = 0;
    virtual int connectedPlots(Medium medium, int idVe) = 0;
    // The plot's consumption in the period (readings above 0).
    virtual Money plotConsumption(Medium medium, int idVe, int idPz, const QDate& from, const QDate& to) = 0;
};

} // namespace qel::charges
