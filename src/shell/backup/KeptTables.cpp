#include "shell/backup/KeptTables.h"

#include "foundation/sql/KeySequence.h"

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
        // A payment's booking lines stay with it: a pending payment is booked from them.
        {QStringLiteral("T_VB_ZAHLEING_BU"), {}, {}},
        {QStringLiteral("T_RENR_STAND"), {}, {}},
    };
}

void SetSequencesPastKeys(db::Transaction& transaction, const QList<KeptTable>& tables)
{
    for (const KeptTable& t : tables) {
        if (!t.sequence.isEmpty() && !t.keyColumn.isEmpty())
            SetSequenceToHighestKey(transaction, t.sequence, t.table, t.keyColumn);
    }
}

} // namespace qel
