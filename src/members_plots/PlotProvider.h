#pragma once

#include "members_plots/JournaledProvider.h"
#include "members_plots/PlotTenancy.h"

#include <QDate>

#include <functional>
#include <vector>

namespace qel {

// The rows of a plot select (T_PARZ, key ID_PZ, joined columns for viewing): each write of a
// plot row whose tenant changed records the change of tenant (leases, LPACHTWECHSEL) in the
// same transaction as the row, and the journal lines when the host keeps a journal. Every grid
// that edits plots reads them through this provider.
class PlotProvider : public JournaledProvider {
public:
    explicit PlotProvider(db::Database& database);

    // The date a change of tenant takes effect when the row gives none (today; tests set their own).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The changes of tenant the set's change log holds: a changed row whose ID_MG differs from
    // the one it was read with, a new row with a tenant, a deleted row that had one.
    static std::vector<TenantChange> tenantChanges(const RecordSet& set);

protected:
    void writeWithRows(db::Transaction& transaction, RecordSet& set) override;

private:
    std::function<QDate()> m_today;
};

} // namespace qel
