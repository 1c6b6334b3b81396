#include "shell/backup/KeptTables.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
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

QList<OrphanedInvoice> OrphanedKeptInvoices(db::Database& database, bool federation)
{
    const QString sql = federation
        ? QStringLiteral("select R.RENR, R.DATUM, R.ID_VE, R.SUMME from T_VB_REKOPF R where coalesce(R.ID_VE, 0) > 0 "
                         "and not exists (select 1 from T_VEREINE V where V.ID_VE = R.ID_VE) order by R.RENR, R.ID_RE")
        : QStringLiteral("select R.RENR, R.DATUM, R.ID_MG, R.SUMME from T_VE_REKOPF R where coalesce(R.ID_MG, 0) > 0 "
                         "and not exists (select 1 from T_MITGL M where M.ID_MG = R.ID_MG) order by R.RENR, R.ID_RE");
    return UnitOfWork::read(database, [&](db::Transaction& t) {
        QList<OrphanedInvoice> invoices;
        db::Statement select(t, sql);
        db::ResultSet rows = select.open();
        while (rows.next())
            invoices << OrphanedInvoice{rows.value(0).toString().trimmed(), rows.value(1).toDate(), rows.value(2).toInt(),
                                        rows.value(3).toMoney()};
        return invoices;
    });
}

QStringList OrphanedInvoiceLines(const QList<OrphanedInvoice>& invoices, bool federation)
{
    QStringList lines;
    lines << (federation ? QStringLiteral("Behaltene Rechnungen, deren Verein in der zurückgesicherten Datenbank fehlt (%1):")
                         : QStringLiteral("Behaltene Rechnungen, deren Mitglied in der zurückgesicherten Datenbank fehlt (%1):"))
                 .arg(invoices.size());
    for (const OrphanedInvoice& invoice : invoices)
        lines << QStringLiteral("Rechnung %1 vom %2 an %3 %4, Summe %5")
                     .arg(invoice.renr, invoice.date.toString(QStringLiteral("dd.MM.yyyy")),
                          federation ? QStringLiteral("Verein") : QStringLiteral("Mitglied"))
                     .arg(invoice.recipient)
                     .arg(invoice.total.toString(2));
    return lines;
}

QString OrphanedInvoicesNote(int count, bool federation)
{
    return QStringLiteral("%1 der behaltenen Rechnungen gehören zu %2, die die zurückgesicherte Datenbank nicht enthält; "
                          "sie sind im Protokoll aufgeführt (Extras – Protokoll anzeigen).")
        .arg(count)
        .arg(federation ? QStringLiteral("Vereinen") : QStringLiteral("Mitgliedern"));
}

} // namespace qel
