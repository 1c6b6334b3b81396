#pragma once

#include "billing/charges/ChargeEngine.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>

namespace qel { class Prompter; }

namespace qel::charges {

class FirebirdMediaChargeData;
class MediaChargeComputation;

// The member charge computation's call point for electricity and water: computes the row's
// cost type for all of the member's plots (MediaChargeComputation), writes the rows through
// the computation's writer in the member's transaction and closes the zero readings.
//
// One object serves one run (ChargeRunOptions::media): the club-wide sums of the loss are read
// once per club and year, and the answer to the negative-loss question lasts for the run. It
// keeps prepared statements, so it ends before the database is closed.
class MediaChargeAdapter final : public MediaChargeCalculator {
public:
    explicit MediaChargeAdapter(Prompter& prompter);
    ~MediaChargeAdapter() override;

    RowOutcome calculate(ChargeContext& context, db::Transaction& transaction) override;
    bool ask(const QString& question) override;
    void showWarnings() override;

private:
    MediaChargeComputation& computation(const ChargeContext& context);

    Prompter& m_prompter;
    std::unique_ptr<FirebirdMediaChargeData> m_data;
    std::map<std::pair<int, int>, std::unique_ptr<MediaChargeComputation>> m_computations; // (club, year)
    bool m_negativeLossAccepted = false;
    std::set<QString> m_warned;
    QStringList m_pendingWarnings; // shown by showWarnings(), once no transaction is open
};

} // namespace qel::charges
