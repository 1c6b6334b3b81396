/*
 * Chooses the form that edits a row of the transfer list and reopens the rows exported on one
 * date. ReleaseExportDate first collects the invoices behind that date's debits. It then resets
 * their debit state in the header table their level names, and only after that clears the date on
 * the list rows. ReleaseMessage turns the two counts into the text shown afterwards.
 */
#include "payments/transfers/TransferList.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QList>

#include <utility>

namespace qel {

TransferForm TransferFormFor(bool sepaOn, const QString& typ)
{
    // Blanks around the kind are ignored, so "L " is a debit too; any other kind gets a
    // credit-transfer form.
    const bool debit = typ.trimmed() == QLatin1String("L");
    if (sepaOn)
        return debit ? TransferForm::SepaDebit : TransferForm::SepaTransfer;
    return debit ? TransferForm::Debit : TransferForm::Transfer;
}

QString NewRowKind(const QString& typBoxText)
{
    // Only the exact text "Gutschriften" gives "G"; any other entry, the empty one included, gives
    // "L".
    return typBoxText == QLatin1String("Gutschriften") ? QStringLiteral("G") : QStringLiteral("L");
}

TransferRelease ReleaseExportDate(db::Transaction& transaction, const QDate& date)
{
    TransferRelease release;
    QList<std::pair<qint64, QString>> invoices;
    {
        db::Statement select(transaction, QStringLiteral("select distinct ID_RE, EBENE from T_UEBWLIST where LS_DATUM = ? "
                                                         "and ID_RE is not null and EBENE in ('V', 'M')"));
        db::ResultSet rows = select.open({date});
        while (rows.next())
            invoices.append({rows.value(0).toInt64(), rows.value(1).toString().trimmed()});
    }
    for (const auto& [idRe, level] : std::as_const(invoices)) {
        // The table name comes from the level marker, never from the row's text.
        const QString header = level == QLatin1String("V") ? QStringLiteral("T_VB_REKOPF") : QStringLiteral("T_VE_REKOPF");
        db::Statement reset(transaction,
                            QStringLiteral("update ") + header
                                + QStringLiteral(" set LS_DATUM = null, LS_STATUS = iif(ZM = 'H' and OSUMME < SUMME, 'H', null) "
                                                 "where ID_RE = ? and LS_STATUS = 'L' and LS_DATUM = ?"));
        reset.execute({idRe, date});
        // rowsAffected counts the headers actually reset, so an invoice already in another state
        // adds 0.
        release.invoices += int(reset.rowsAffected());
    }
    // This runs last because the invoice select above finds its rows by this very date.
    db::Statement open(transaction, QStringLiteral("update T_UEBWLIST set LS_DATUM = null where LS_DATUM = ?"));
    open.execute({date});
    release.rows = int(open.rowsAffected());
    return release;
}

QString ReleaseMessage(const TransferRelease& release, const QDate& date)
{
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
    if (release.rows == 0)
        return QStringLiteral("Mit dem Datum %1 wurde keine Zeile exportiert; nichts wurde geändert.").arg(day);
    QString text = QStringLiteral("%1 Zeile(n) mit dem Datum %2 sind wieder offen.").arg(release.rows).arg(day);
    if (release.invoices > 0)
        text += QStringLiteral("\nBei %1 Rechnung(en) wurde der Lastschriftstatus zurückgesetzt.").arg(release.invoices);
    return text;
}

} // namespace qel
