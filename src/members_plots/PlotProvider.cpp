/*
 * Records the tenant changes of a plot grid's pending rows. tenantChanges turns the set's change
 * log into one TenantChange per plot whose tenant key differs. writeWithRows records each one in
 * the caller's transaction through a LeaseBook, on the entered day or else on today.
 */
#include "members_plots/PlotProvider.h"

#include "members_plots/PlotRules.h"

namespace qel {

// Today defaults to the current date until setToday replaces it.
PlotProvider::PlotProvider(db::Database& database)
    : JournaledProvider(database, QStringLiteral("T_PARZ"), QStringLiteral("T_PARZ"), QStringLiteral("ID_PZ")),
      m_today([] { return QDate::currentDate(); })
{
}

std::vector<TenantChange> PlotProvider::tenantChanges(const RecordSet& set)
{
    std::vector<TenantChange> changes;
    const int pz = set.fieldIndex(QStringLiteral("ID_PZ"));
    const int mg = set.fieldIndex(QStringLiteral("ID_MG"));
    const int ve = set.fieldIndex(QStringLiteral("ID_VE"));
    const int lpw = set.fieldIndex(QStringLiteral("LPACHTWECHSEL"));
    // Without an ID_PZ or ID_MG column no change can be read, so nothing is recorded.
    if (pz < 0 || mg < 0)
        return changes;
    for (const RecordSet::Change& row : set.changes()) {
        TenantChange change;
        change.idPz = row.values.at(size_t(pz)).toInt64();
        change.idVe = ve < 0 ? 0 : row.values.at(size_t(ve)).toInt();
        switch (row.status) {
        case RecordSet::RowStatus::Inserted:
            change.newMg = TenantKey(row.values.at(size_t(mg)));
            if (lpw >= 0)
                change.day = row.values.at(size_t(lpw)).toDate();
            break;
        case RecordSet::RowStatus::Modified:
            change.oldMg = TenantKey(row.original.at(size_t(mg)));
            change.newMg = TenantKey(row.values.at(size_t(mg)));
            // A date of the last change entered with it is the day the leases change on.
            if (lpw >= 0 && row.values.at(size_t(lpw)) != row.original.at(size_t(lpw)))
                change.day = row.values.at(size_t(lpw)).toDate();
            break;
        case RecordSet::RowStatus::Deleted:
            // A deleted row takes its tenant from the values it was read with when those exist,
            // else from its current values.
            change.oldMg = TenantKey((row.original.empty() ? row.values : row.original).at(size_t(mg)));
            break;
        case RecordSet::RowStatus::Unchanged:
            continue;
        }
        // Keys are compared after TenantKey, so NULL to 0 or -3 to NULL is no change, while ID_MG
        // 17 changed to NULL gives oldMg 17, newMg 0 and is kept.
        if (change.oldMg != change.newMg && change.idPz > 0)
            changes.push_back(change);
    }
    return changes;
}

void PlotProvider::writeWithRows(db::Transaction& transaction, RecordSet& set)
{
    const std::vector<TenantChange> changes = tenantChanges(set);
    if (changes.empty())
        return;
    LeaseBook book(transaction);
    // Read once per write, so every change without its own day gets the same date.
    const QDate day = m_today();
    for (const TenantChange& change : changes) {
        if (change.day.isValid())
            CheckEnteredChangeDay(transaction, change.idPz, change.day);
        book.record(change, change.day.isValid() ? change.day : day);
    }
}

} // namespace qel
