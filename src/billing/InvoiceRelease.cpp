/*
 * Undoes what billing left on one invoice's charges and removes an invoice that was never sent,
 * all in the caller's transaction. DeleteInvoice reads the header under a lock and checks it with
 * InvoiceDeletionRefusal. It then keeps the number drawn and calls ReleaseInvoiceCharges while the
 * positions still exist, because that function finds the charges through them; only after that do
 * the positions and the header go. Table and procedure names come from invoiceTables for the
 * level, so member and club invoices share one code path.
 */
#include "billing/InvoiceRelease.h"

#include "billing/InvoiceNumber.h"
#include "billing/InvoiceStates.h"
#include "foundation/core/Error.h"
#include "foundation/core/Value.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"

#include <QList>

namespace qel {

int ReleaseInvoiceCharges(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    QList<qint64> charges;
    int billedHere = 0;
    {
        // The count is taken before the release procedure runs: a position counts only while its
        // charge's RENR still equals the header's number, and a position whose charge row is gone
        // gives 0 through the left join. The keys are gathered first, so this result set is closed
        // before the procedure calls.
        db::Statement read(transaction,
                           QStringLiteral("select R.ID_SOLL, iif(S.RENR = K.RENR, 1, 0) from %1 R "
                                          "join %2 K on K.ID_RE = R.ID_RE left join %3 S on S.ID_SOLL = R.ID_SOLL "
                                          "where R.ID_RE = ? and R.ID_SOLL > 0 order by R.POS")
                               .arg(tables.positions, tables.header, tables.charges));
        db::ResultSet rows = read.open({idRe});
        while (rows.next()) {
            charges << rows.value(0).toInt64();
            billedHere += rows.value(1).toInt();
        }
    }
    // Called for every charge key of a position, whether it was counted or not, with the invoice
    // key as the second argument.
    db::Statement release(transaction, QStringLiteral("execute procedure ") + tables.release + QStringLiteral("(?, ?)"));
    for (qint64 key : charges)
        release.execute({key, idRe});

    // Work hours without an amount are marked with the number but have no position.
    Value recipient, number;
    {
        db::Statement head(transaction, QStringLiteral("select %1, RENR from %2 where ID_RE = ?")
                                            .arg(tables.recipientColumn, tables.header));
        db::ResultSet rows = head.open({idRe});
        // Without a header row no hours are touched, and the count from the positions is still
        // returned.
        if (!rows.next())
            return billedHere;
        recipient = rows.value(0);
        number = rows.value(1);
    }
    // The hours update matches on both recipient and number, so it is skipped unless both are
    // present and the number is not blank.
    if (recipient.isEmpty() || number.toString().trimmed().isEmpty())
        return billedHere;
    // Clears the number only on charges of the same recipient with one of the two account keys in
    // the statement that no position of any invoice refers to; at club level only charges with
    // BEZUG 'V' qualify. Example: 2 counted positions and 1 cleared hours row return 3.
    db::Statement hours(
        transaction,
        QStringLiteral("update %1 S set S.RENR = null, S.REPOS = null where S.%2 = ? and S.RENR = ? "
                       "and S.ID_KA in (6300, 6400)%3 and not exists (select 1 from %4 R where R.ID_SOLL = S.ID_SOLL)")
            .arg(tables.charges, tables.recipientColumn,
                 level == InvoiceLevel::Member ? QString() : QStringLiteral(" and S.BEZUG = 'V'"), tables.positions));
    hours.execute({recipient, number});
    return billedHere + int(hours.rowsAffected());
}

// Runs the level's totals procedure for this one invoice key.
void RecomputeInvoiceTotals(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    std::unique_ptr<db::Statement> owned;
    db::statementIn(transaction, QStringLiteral("execute procedure ") + invoiceTables(level).totals + QStringLiteral("(?)"), owned)
        .execute({idRe});
}

std::optional<QString> InvoiceDeletionRefusal(const QString& status, const QString& number)
{
    const QString s = status.trimmed();
    // A header without a state was never printed: the column's default is a draft.
    if (s.isEmpty() || s == QLatin1String("E") || s == QLatin1String("Z"))
        return std::nullopt;
    // Status and number are trimmed first, so a status "O " reads as O and is refused with "Status
    // O" in the text.
    return QStringLiteral("Die Rechnung %1 (Status %2) kann nicht gelöscht werden.\n"
                          "Gelöscht werden nur Entwürfe (E) und zurückgesetzte Rechnungen (Z); eine gedruckte, "
                          "bezahlte oder stornierte Rechnung bleibt als Beleg erhalten.\n"
                          "Soll eine versandte Rechnung nicht gelten, setzen Sie sie auf \"Storniert\".")
        .arg(number.trimmed(), s);
}

void DeleteInvoice(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    const InvoiceTables& tables = invoiceTables(level);
    // Reading with the lock throws when the invoice does not exist, and other seats cannot change
    // the header's state until the deletion commits.
    const InvoiceHeaderState header = readInvoiceHeaderState(transaction, level, idRe, true);
    QString number;
    {
        db::Statement read(transaction, QStringLiteral("select RENR from ") + tables.header + QStringLiteral(" where ID_RE = ?"));
        db::ResultSet rows = read.open({idRe});
        if (rows.next())
            number = rows.value(0).toString();
    }
    if (const auto refusal = InvoiceDeletionRefusal(header.status, number))
        throw Error(*refusal);
    KeepInvoiceNumberDrawn(transaction, level, idRe);
    ReleaseInvoiceCharges(transaction, level, idRe);
    // The positions are deleted before the header that their ID_RE refers to.
    db::Statement(transaction, QStringLiteral("delete from ") + tables.positions + QStringLiteral(" where ID_RE = ?"))
        .execute({idRe});
    db::Statement(transaction, QStringLiteral("delete from ") + tables.header + QStringLiteral(" where ID_RE = ?"))
        .execute({idRe});
}

} // namespace qel
