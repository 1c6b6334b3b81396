#pragma once

#include "billing/charges/MediaChargeData.h"

#include "foundation/db/StatementOnUse.h"

#include <QString>

namespace qel::db { class Transaction; class Statement; }

namespace qel::charges {

class ChargeDataSource;

// MediaChargeData over the program's database. The statements are prepared once and run in
// the transaction given with use(), so that a club run does not prepare them per member.
// Prices and units come from the member charge computation's own data source.
class FirebirdMediaChargeData final : public MediaChargeData {
public:
    FirebirdMediaChargeData(db::Transaction& transaction, ChargeDataSource& source);
    ~FirebirdMediaChargeData() override;

    // Runs the following reads in another transaction of the same connection (the member's);
    // the member's plots are those the charge computation read for `year`.
    void use(db::Transaction& transaction, ChargeDataSource& source, int year);

    // Marks the meter's open readings without consumption as settled ("ABGERECHNET").
    void closeZeroReadings(Medium medium, int idPz, const QString& meter);

    QString consumptionUnit(Medium medium) override;
    std::vector<MediaPlot> memberPlots(Medium medium, int idMg) override;
    std::vector<MediaPlot> vacantPlots(Medium medium, int idVe) override;
    std::vector<PlotMeter> plotMeters(Medium medium, int idPz) override;
    std::vector<MeterReading> openReadings(Medium medium, int idPz, const QString& meter, const QDate& from,
                                           const QDate& to) override;
    std::optional<Money> memberPrice(int idMg, int idKa, int year) override;
    std::optional<Money> lastInvoicedConsumption(int idKa, int idPz, const QString& meter) override;
    QString advanceMeter(Medium medium, int idPz) override;
    Money subMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to) override;
    LossPreset lossPreset(Medium medium, int idVe, int year) override;
    std::optional<Money> mainMeterTotal(Medium medium, int idVe, const QDate& from, const QDate& to) override;
    int connectedPlots(Medium medium, int idVe) override;
    Money plotConsumption(Medium medium, int idVe, int idPz, const QDate& from, const QDate& to) override;

private:
    db::Statement& statement(const QString& sql);

    db::Transaction* m_transaction;
    ChargeDataSource* m_source;
    int m_year = 0;
    db::StatementCache m_statements;
};

} // namespace qel::charges
