#include "members_plots/DeletionGuards.h"

#include "foundation/core/Error.h"
#include "foundation/sql/SqlHelpers.h"

namespace qel {

namespace {

QString blocker(db::Database& database, const QString& procedure, qint64 key)
{
    return GetIBSQLResult(database, QStringLiteral("MELDUNG"), QStringLiteral("select MELDUNG from %1(?)").arg(procedure), {key})
        .toString()
        .trimmed();
}

} // namespace

QString PlotDeletionBlocker(db::Database& database, qint64 idPz)
{
    return blocker(database, QStringLiteral("P_GET_PARZ_LOESCHSPERRE"), idPz);
}

QString ParcelDeletionBlocker(db::Database& database, qint64 idFl)
{
    return blocker(database, QStringLiteral("P_GET_FLURST_LOESCHSPERRE"), idFl);
}

RecordSet::HookId GuardDeletions(RecordSet& set, db::Database& database, const QString& keyField, DeletionBlocker blocker)
{
    return set.addHook(RecordSet::Event::BeforeDelete, [&database, keyField, blocker](RecordSet& rows) {
        const int field = rows.fieldIndex(keyField);
        if (field < 0 || rows.currentId() == 0)
            return;
        const qint64 key = rows.value(field).toInt64();
        if (key <= 0)
            return;
        const QString refusal = blocker(database, key);
        if (!refusal.isEmpty())
            throw Error(refusal);
    });
}

} // namespace qel
