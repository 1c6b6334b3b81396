/*
 * Keeps each user's marked invoices of one level in T_RE_MARK, keyed by USERNAME, EBENE
 * (levelCode) and ID_RE. mark() and markDue() fill the marks from a command's condition or from
 * the reminder procedure and return the count read back; store, unmark and clear write explicit
 * ids. marked and reminderDoubts read the marks back, the latter joined to the level's header
 * table. Every statement runs in the caller's transaction, so nothing is committed here.
 * ReminderDoubts::question and ReminderMarkingSummary turn results into German messages.
 */
#include "billing/InvoiceMarks.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

namespace qel {

namespace {

// The condition of a marking command on the header aliased K. Each names only fixed columns.
QString markingCondition(InvoiceLevel level, InvoiceMarking marking)
{
    const bool member = level == InvoiceLevel::Member;
    // An address counts as known only when it is neither null nor an empty string; member level
    // checks EMAIL, club level checks REMAIL.
    const QString withEmail = member
        ? QStringLiteral("K.ID_MG in (select M.ID_MG from T_MITGL M where M.EMAIL is not null and M.EMAIL <> '')")
        : QStringLiteral("K.ID_VE in (select V.ID_VE from T_VEREINE V where V.REMAIL is not null and V.REMAIL <> '')");
    // The print and mail commands leave out status 'S', while the debit and payment-kind commands
    // instead require 'O' (debit also 'E').
    const QString notCancelled = QStringLiteral("K.STATUS <> 'S'");
    const QString notPrinted = QStringLiteral("K.DRUCKDATUM is null");
    const QString debit = QStringLiteral("K.STATUS in ('O', 'E') and K.ZA = 'L'");
    switch (marking) {
    case InvoiceMarking::NotPrinted:
        return notCancelled + QStringLiteral(" and ") + notPrinted;
    case InvoiceMarking::NotPrintedWithEmail:
        return notCancelled + QStringLiteral(" and ") + notPrinted + QStringLiteral(" and ") + withEmail;
    case InvoiceMarking::WithEmail:
        return notCancelled + QStringLiteral(" and ") + withEmail;
    case InvoiceMarking::WithoutEmail:
        return notCancelled + QStringLiteral(" and not (") + withEmail + QStringLiteral(")");
    case InvoiceMarking::DebitYearly:
        return debit + QStringLiteral(" and K.ZM = 'J'");
    case InvoiceMarking::DebitHalfYearly:
        return debit + QStringLiteral(" and K.ZM = 'H'");
    case InvoiceMarking::DebitAll:
        return debit;
    case InvoiceMarking::Transfer:
        return QStringLiteral("K.STATUS = 'O' and K.ZA = 'Ü'");
    case InvoiceMarking::Cash:
        return QStringLiteral("K.STATUS = 'O' and K.ZA = 'B'");
    case InvoiceMarking::NoPaymentKind:
        return QStringLiteral("K.STATUS = 'O' and (K.ZA is null or trim(K.ZA) = '')");
    }
    // Reached only for a value outside the enumerators; "1 = 0" selects nothing, so mark() then
    // removes every mark of the user and level.
    return QStringLiteral("1 = 0");
}

} // namespace

InvoiceMarks::InvoiceMarks(InvoiceLevel level, QString user) : m_level(level), m_user(std::move(user)) {}

QString InvoiceMarks::levelCode() const
{
    return m_level == InvoiceLevel::Member ? QStringLiteral("VE") : QStringLiteral("VB");
}

void InvoiceMarks::clear(db::Transaction& transaction) const
{
    db::Statement(transaction, QStringLiteral("delete from T_RE_MARK where USERNAME = ? and EBENE = ?"))
        .execute({m_user, levelCode()});
}

qint64 InvoiceMarks::mark(db::Transaction& transaction, InvoiceMarking marking) const
{
    // Only the difference is written: the marks the command no longer selects go, the ones it
    // adds come. Marking the same invoices again writes nothing (deleting and inserting every
    // mark anew left one back version per row behind, which made repeated marking slow).
    const QString header = invoiceTables(m_level).header;
    // The parentheses keep the condition a single operand when it is joined with the key match by
    // "and".
    const QString condition = QStringLiteral("(") + markingCondition(m_level, marking) + QStringLiteral(")");
    // Removes marks whose invoice fails the condition, and through "not exists" also marks whose
    // invoice no longer exists.
    db::Statement(transaction, QStringLiteral("delete from T_RE_MARK R where R.USERNAME = ? and R.EBENE = ? and not exists "
                                              "(select 1 from ")
                                   + header + QStringLiteral(" K where K.ID_RE = R.ID_RE and ") + condition
                                   + QStringLiteral(")"))
        .execute({m_user, levelCode()});
    // Example: marks {1,2,3}, and the condition selects {2,3,4}. The delete removes 1, this insert
    // adds 4, and 2 and 3 are untouched, so the count is 3. The casts give the select-list
    // parameters a type.
    db::Statement(transaction, QStringLiteral("insert into T_RE_MARK (USERNAME, EBENE, ID_RE) "
                                              "select cast(? as varchar(63)), cast(? as char(2)), K.ID_RE from ")
                                   + header + QStringLiteral(" K where ") + condition
                                   + QStringLiteral(" and not exists (select 1 from T_RE_MARK R where R.USERNAME = ? "
                                                    "and R.EBENE = ? and R.ID_RE = K.ID_RE)"))
        .execute({m_user, levelCode(), m_user, levelCode()});
    // The count is read back from the table, so it is the user's total marks of the level, and 0
    // when no row comes back.
    db::Statement count(transaction, QStringLiteral("select count(*) from T_RE_MARK where USERNAME = ? and EBENE = ?"));
    db::ResultSet rows = count.open({m_user, levelCode()});
    return rows.next() ? rows.value(0).toInt64() : 0;
}

qint64 InvoiceMarks::markDue(db::Transaction& transaction, int stage, const QDate& date, int club,
                             const BoundSelect* within) const
{
    // Unlike mark(), every mark is rewritten here, since the user's marks of the level are cleared
    // first.
    clear(transaction);
    const bool member = m_level == InvoiceLevel::Member;
    QString sql = QStringLiteral("insert into T_RE_MARK (USERNAME, EBENE, ID_RE) select cast(? as varchar(63)), "
                                 "cast(? as char(2)), D.ID_RE from ")
                  + (member ? QStringLiteral("P_GET_TAB_MAHNUNG_VE(?, ?, ?) D") : QStringLiteral("P_GET_TAB_MAHNUNG_VB(1, ?, ?) D"));
    // Parameters follow the placeholder order: user and level code, then the club (member
    // procedure only), stage and date, and after them any params of `within`.
    db::Params params{m_user, levelCode()};
    if (member)
        params.emplace_back(qint64(club));
    params.emplace_back(qint64(stage));
    params.emplace_back(date);
    if (within) {
        // The `within` select is wrapped as the derived table L; only its ID_RE column is used.
        sql += QStringLiteral(" where D.ID_RE in (select L.ID_RE from (") + within->sql + QStringLiteral(") L)");
        params.insert(params.end(), within->params.begin(), within->params.end());
    }
    db::Statement(transaction, sql).execute(params);
    db::Statement count(transaction, QStringLiteral("select count(*) from T_RE_MARK where USERNAME = ? and EBENE = ?"));
    db::ResultSet rows = count.open({m_user, levelCode()});
    return rows.next() ? rows.value(0).toInt64() : 0;
}

QString ReminderDoubts::question(const QString& verb) const
{
    QStringList parts;
    // Example: 2 not due, 1 collected, verb "mahnen" gives "2 Rechnungen sind noch nicht fällig, 1
    // wurde per Lastschrift eingezogen. Trotzdem mahnen?"; the collected part drops "Rechnung(en)"
    // when it follows.
    if (!notDue.isEmpty())
        parts << (notDue.size() == 1 ? QStringLiteral("1 Rechnung ist noch nicht fällig")
                                     : QStringLiteral("%1 Rechnungen sind noch nicht fällig").arg(notDue.size()));
    if (!collected.isEmpty()) {
        const bool alone = parts.isEmpty();
        parts << (collected.size() == 1 ? (alone ? QStringLiteral("1 Rechnung wurde per Lastschrift eingezogen")
                                                 : QStringLiteral("1 wurde per Lastschrift eingezogen"))
                                        : (alone ? QStringLiteral("%1 Rechnungen wurden per Lastschrift eingezogen")
                                                 : QStringLiteral("%1 wurden per Lastschrift eingezogen"))
                                              .arg(collected.size()));
    }
    return parts.join(QStringLiteral(", ")) + QStringLiteral(". Trotzdem ") + verb + QStringLiteral("?");
}

QString ReminderMarkingSummary(int stage, qint64 count)
{
    // A count of 0 or less gets the explanation; stage 1 has its own text, and every other stage
    // shares the second one.
    if (count == 1)
        return QStringLiteral("1 Rechnung für die %1. Mahnung markiert.").arg(stage);
    if (count > 1)
        return QStringLiteral("%1 Rechnungen für die %2. Mahnung markiert.").arg(count).arg(stage);
    QString text = QStringLiteral("Keine Rechnung für die %1. Mahnung markiert.\n\n").arg(stage);
    if (stage == 1)
        text += QStringLiteral("Markiert werden offene Rechnungen der Liste (mit ihren Filtern), die noch einen Betrag offen "
                               "haben, noch keine 1. Mahnung erhielten und deren Zahlungsziel zuzüglich der Mahnfrist 1 "
                               "der Abrechnungseinstellungen vor dem heutigen Tag liegt.");
    else
        text += QStringLiteral("Markiert werden offene Rechnungen, die noch einen Betrag offen haben, eine 1. Mahnung "
                               "erhielten und deren Zahlungsziel zuzüglich der Mahnfrist 2 der Abrechnungseinstellungen "
                               "vor dem heutigen Tag liegt.");
    text += QStringLiteral(" Rechnungen ohne Zahlungsziel werden nicht gemahnt.");
    return text;
}

ReminderDoubts InvoiceMarks::reminderDoubts(db::Transaction& transaction, const QDate& date) const
{
    ReminderDoubts doubts;
    // The first flag is set for a debit invoice that has a debit row of this level with LS_DATUM
    // set. The second flag is set when ZAHLZIEL lies after `date`; a null due date leaves it 0.
    db::Statement select(transaction,
                         QStringLiteral("select K.ID_RE, iif(K.ZA = 'L' and exists (select 1 from T_UEBWLIST U where "
                                        "U.ID_RE = K.ID_RE and U.EBENE = ? and U.TYP = 'L' and U.LS_DATUM is not null), 1, 0), "
                                        "iif(K.ZAHLZIEL > ?, 1, 0) from ")
                             + invoiceTables(m_level).header
                             + QStringLiteral(" K join T_RE_MARK R on R.ID_RE = K.ID_RE where R.USERNAME = ? and R.EBENE = ? "
                                              "order by K.ID_RE"));
    // T_UEBWLIST codes its levels 'M' and 'V', not the 'VE' and 'VB' that T_RE_MARK uses.
    db::ResultSet rows = select.open({m_level == InvoiceLevel::Club ? QStringLiteral("V") : QStringLiteral("M"), date,
                                      m_user, levelCode()});
    while (rows.next()) {
        // The collected flag is tested first, so an invoice that fits both counts only as
        // collected.
        if (rows.value(1).toInt() == 1)
            doubts.collected << rows.value(0).toInt64();
        else if (rows.value(2).toInt() == 1)
            doubts.notDue << rows.value(0).toInt64();
    }
    return doubts;
}

void InvoiceMarks::unmark(db::Transaction& transaction, const QList<qint64>& invoiceIds) const
{
    db::Statement remove(transaction, QStringLiteral("delete from T_RE_MARK where USERNAME = ? and EBENE = ? and ID_RE = ?"));
    // One prepared delete per id; an id that is not marked deletes nothing.
    for (qint64 id : invoiceIds)
        remove.execute({m_user, levelCode(), id});
}

void InvoiceMarks::store(db::Transaction& transaction, const QList<qint64>& invoiceIds) const
{
    clear(transaction);
    db::Statement insert(transaction, QStringLiteral("insert into T_RE_MARK (USERNAME, EBENE, ID_RE) values (?, ?, ?)"));
    for (qint64 id : invoiceIds)
        insert.execute({m_user, levelCode(), id});
}

QList<qint64> InvoiceMarks::marked(db::Transaction& transaction) const
{
    QList<qint64> ids;
    // Sorting by ID_RE gives the key order promised to callers, independent of the order of
    // marking.
    db::Statement select(transaction, QStringLiteral("select ID_RE from T_RE_MARK where USERNAME = ? and EBENE = ? "
                                                     "order by ID_RE"));
    db::ResultSet rows = select.open({m_user, levelCode()});
    while (rows.next())
        ids << rows.value(0).toInt64();
    return ids;
}

} // namespace qel
