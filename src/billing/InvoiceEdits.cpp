/*
 * Applies batch edits to invoice headers and positions of either level inside the caller's
 * transaction, which alone decides whether they are committed. Table and procedure names come from
 * invoiceTables(level). The header edits go through updateEach, which prepares one update and runs
 * it once per id, so an empty id list changes nothing.
 */
#include "billing/InvoiceEdits.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <optional>

namespace qel::InvoiceEdits {

namespace {

// The limit is compared with QString::size(), which counts UTF-16 code units.
constexpr int BillingYearTextLength = 10;

// Runs `update <header> set <assignment> where ID_RE = ?` once per invoice with `value` bound
// before the key (when given).
void updateEach(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QString& assignment,
                const std::optional<Value>& value)
{
    // The statement is prepared once, outside the loop, and each id only rebinds it. `assignment`
    // is spliced into the SQL text, so it must be one of this file's literal column assignments.
    db::Statement update(t, QStringLiteral("update ") + invoiceTables(level).header + QStringLiteral(" set ")
                                + assignment + QStringLiteral(" where ID_RE = ?"));
    for (qint64 id : ids) {
        // The value is bound before the key because the assignment's placeholder precedes the one
        // in `where ID_RE = ?`. An assignment without a placeholder, such as "DRUCKDATUM = null",
        // must come with no value, or the bound count would not match.
        if (value)
            update.execute({*value, id});
        else
            update.execute({id});
    }
}

} // namespace

void setDueDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QDate& date)
{
    updateEach(t, level, ids, QStringLiteral("ZAHLZIEL = ?"), Value(date));
}

void setInvoiceDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QDate& date)
{
    updateEach(t, level, ids, QStringLiteral("DATUM = ?"), Value(date));
}

void setBillingYearText(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids, const QString& text)
{
    // The length is checked before any update runs, so a refused 11-character text leaves every
    // invoice unchanged.
    if (text.size() > BillingYearTextLength)
        throw Error(QStringLiteral("Der Text für das Abrechnungsjahr darf höchstens %1 Zeichen lang sein.")
                        .arg(BillingYearTextLength));
    updateEach(t, level, ids, QStringLiteral("ABR_JAHR = ?"), Value(text));
}

void clearPrintDate(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids)
{
    updateEach(t, level, ids, QStringLiteral("DRUCKDATUM = null"), std::nullopt);
}

void recomputeTotals(db::Transaction& t, InvoiceLevel level, const QList<qint64>& ids)
{
    // The level's totals procedure is called once per invoice, with the invoice key as its only
    // argument.
    db::Statement totals(t, QStringLiteral("execute procedure ") + invoiceTables(level).totals + QStringLiteral("(?)"));
    for (qint64 id : ids)
        totals.execute({id});
}

void syncPaymentKindWithPayer(db::Transaction& t, InvoiceLevel level)
{
    const bool member = level == InvoiceLevel::Member;
    // P is correlated with the header alias K: a member invoice finds its payer through ID_MG, a
    // club invoice through ID_VE.
    const QString payer = member ? QStringLiteral("T_MITGL P where P.ID_MG = K.ID_MG")
                                 : QStringLiteral("T_VEREINE P where P.ID_VE = K.ID_VE");
    // arg() fills both %2 occurrences with the same payer clause. Only headers in state 'O'
    // change, and each takes the first character of the payer's field. An invoice without a payer
    // row gets null from the subquery.
    db::Statement(t, QStringLiteral("update %1 K set K.ZA = (select substring(P.ZAHLART from 1 for 1) from %2), "
                                    "K.ZM = (select substring(P.ZAHLUNGSMODUS from 1 for 1) from %2) "
                                    "where K.STATUS = 'O'")
                         .arg(invoiceTables(level).header, payer))
        .execute();
}

qint64 createManualInvoice(db::Transaction& t, InvoiceLevel level, int sender, const QDate& today)
{
    const bool member = level == InvoiceLevel::Member;
    // The new key is selected from a level-specific source; member invoices use the _VE one and
    // club invoices the _VB one.
    db::Statement key(t, member ? QStringLiteral("select ID from P_GETNEXT_ID_RE_VE")
                                : QStringLiteral("select ID from P_GETNEXT_ID_RE_VB"));
    db::ResultSet row = key.open();
    // Without a key row the function throws before anything is inserted.
    if (!row.next())
        throw Error(QStringLiteral("Kein neuer Rechnungsschlüssel erhalten."));
    const qint64 id = row.value(0).toInt64();
    // The key's result set is closed before the insert runs in the same transaction.
    row.close();
    db::Statement(t, QStringLiteral("insert into ") + invoiceTables(level).header
                         + QStringLiteral(" (ID_RE, ID_ABS, STATUS, DATUM, SUMME, OSUMME) values (?, ?, 'E', ?, 0, 0)"))
        .execute({id, qint64(member ? sender : 1), today});
    return id;
}

void shiftPosition(db::Transaction& t, InvoiceLevel level, qint64 idRe, int pos, int direction)
{
    const QString procedure = level == InvoiceLevel::Member ? QStringLiteral("P_VE_REPOS_SHIFT")
                                                            : QStringLiteral("P_VB_REPOS_SHIFT");
    db::Statement(t, QStringLiteral("execute procedure ") + procedure + QStringLiteral("(?, ?, ?)"))
        .execute({idRe, qint64(pos), qint64(direction < 0 ? -1 : 1)});
}

void removeReminderFee(db::Transaction& t, InvoiceLevel level, qint64 idRe, int reminder)
{
    // Only levels 1 and 2 are accepted, and the check runs before the procedure is called.
    if (reminder != 1 && reminder != 2)
        throw Error(QStringLiteral("Mahnstufe %1 gibt es nicht.").arg(reminder));
    const QString procedure = level == InvoiceLevel::Member ? QStringLiteral("P_DEL_MAHNGEB_MG")
                                                            : QStringLiteral("P_DEL_MAHNGEB_VE");
    db::Statement(t, QStringLiteral("execute procedure ") + procedure + QStringLiteral("(?, ?)"))
        .execute({idRe, qint64(reminder)});
}

int nextPositionNumber(db::Transaction& t, InvoiceLevel level, qint64 idRe)
{
    // coalesce turns the empty invoice's null max into 0, so the first position is 1. With
    // positions 1, 2 and 5 the result is 6.
    db::Statement select(t, QStringLiteral("select coalesce(max(POS), 0) + 1 from ") + invoiceTables(level).positions
                                + QStringLiteral(" where ID_RE = ?"));
    db::ResultSet row = select.open({idRe});
    row.next();
    // An aggregate without group by always yields exactly one row.
    return int(row.value(0).toInt64());
}

} // namespace qel::InvoiceEdits
