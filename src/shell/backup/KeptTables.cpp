#include "shell/backup/KeptTables.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

QList<KeptTable> BillingTables(bool federation)
{
    if (federation) {
        return {
            {QStringLiteral("T_VB_REKOPF"), QStringLiteral("ID_RE"), QStringLiteral("G_ID_RE_VB")},
            {QStringLiteral("T_VB_REPOS"), {}, {}},
            {QStringLiteral("T_VE_SOLL"), QStringLiteral("ID_SOLL"), QStringLiteral("G_ID_SOLL_VE")},
            {QStringLiteral("T_VB_ZAHLEING"), QStringLiteral("ID_ZE"), QStringLiteral("G_ID_ZAHLEING")},
        {QStringLiteral("T_VB_ZAHLEING_BU"), {}, {}},
            {QStringLiteral("T_VB_ZAHLEING_BU"), {}, {}},
            // The invoice numbers ever drawn go with the invoices: none is drawn twice.
            {QStringLiteral("T_RENR_STAND"), {}, {}},
        };
    }
    return {
        {QStringLiteral("T_VE_REKOPF"), QStringLiteral("ID_RE"), QStringLiteral("G_ID_RE_VE")},
        {QStringLiteral("T_VE_REPOS"), {}, {}},
        {QStringLiteral("T_MG_SOLL"), QStringLiteral("ID_SOLL"), QStringLiteral("G_ID_MG_SOLL")},
        {QStringLiteral("T_MG_SOLL_VERBRAUCH"), {}, {}},
        {QStringLiteral("T_PARZ_EZ"), {}, {}},
        {QStringLiteral("T_PARZ_EZ_ABL"), QStringLiteral("ID_ABL"), QStringLiteral("G_ID_EZAB")},
        {QStringLiteral("T_PARZ_WZ"), {}, {}},
        {QStringLiteral("T_PARZ_WZ_ABL"), QStringLiteral("ID_ABL"), QStringLiteral("G_ID_WZAB")},
        {QStringLiteral("T_VB_ZAHLEING"), QStringLiteral("ID_ZE"), QStringLiteral("G_ID_ZAHLEING")},
        {QStringLiteral("T_RENR_STAND"), {}, {}},
    };
}

void SetSequencesPastKeys(db::Transaction& transaction, const QList<KeptTable>& tables)
{
    for (const KeptTable& t : tables) {
        if (t.sequence.isEmpty() || t.keyColumn.isEmpty())
            continue;
        // Names from the fixed list above; the step goes in as a bound value.
        db::Statement highest(transaction, QStringLiteral("select max(%1) as M from %2").arg(t.keyColumn, t.table));
        db::ResultSet rows = highest.open();
        const qint64 maxKey = rows.next() ? rows.value(0).toInt64() : 0;
        rows.close();

        db::Statement current(transaction, QStringLiteral("select gen_id(%1, 0) as V from RDB$DATABASE").arg(t.sequence));
        db::ResultSet value = current.open();
        const qint64 now = value.next() ? value.value(0).toInt64() : 0;
        value.close();

        if (maxKey > now) {
            db::Statement step(transaction, QStringLiteral("select gen_id(%1, cast(? as bigint)) as V from RDB$DATABASE").arg(t.sequence));
            db::ResultSet moved = step.open({maxKey - now});
            moved.next();
        }
    }
}

} // namespace qel
