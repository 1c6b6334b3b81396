/*
 * Builds the list queries of the member and club invoice pages, selects a member's invoices that
 * are due for a reminder, and prepares the SEPA debit row of one member invoice. Both list queries
 * use one filter appender that adds each condition together with its parameter, so placeholders
 * and parameters stay in the same order. The reminder selection joins each header with its year's
 * billing settings and passes every row to dueForReminder. memberDebitRow combines the invoice
 * header, the invoice's own member row and debitAmount with a payee that readDebitPayee supplies.
 */
#include "billing/MemberInvoices.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

// The conditions of the filter buttons on a header aliased K; `printedColumn` is the date "DD"
// looks at.
void appendPageFilter(InvoiceListQuery& query, const InvoicePageFilter& filter, const QString& printedColumn)
{
    // "All" overrides every other button. "OP" returns right after adding its condition, so "DD"
    // and "ZD" are ignored while it is down.
    if (filter.all)
        return;
    if (filter.openOnly) {
        query.sql += QStringLiteral(" and (") + openInvoiceCondition() + QStringLiteral(")");
        return;
    }
    if (filter.printedInYear) {
        // Each placeholder is appended together with its parameter, after those of the base query,
        // so their order always matches.
        query.sql += QStringLiteral(" and extract(year from ") + printedColumn + QStringLiteral(") = ?");
        query.params.emplace_back(qint64(filter.year));
    }
    if (filter.dueInYear) {
        query.sql += QStringLiteral(" and extract(year from K.ZAHLZIEL) = ?");
        query.params.emplace_back(qint64(filter.year));
    }
}

// Reads the named column as trimmed text; every string read in this file goes through it.
QString text(const db::ResultSet& rows, const char* column)
{
    return rows.value(QString::fromLatin1(column)).toString().trimmed();
}

} // namespace

InvoiceListQuery memberInvoicesQuery(int idVe, qint64 idMg, const InvoicePageFilter& filter)
{
    InvoiceListQuery query;
    // The join limits the list to invoices whose member belongs to club idVe now; the header's own
    // sender is not checked.
    query.sql = QStringLiteral("select K.* from T_VE_REKOPF K join T_MITGL M on M.ID_MG = K.ID_MG "
                               "where M.ID_VE = ? and K.ID_MG = ?");
    query.params = {qint64(idVe), idMg};
    appendPageFilter(query, filter, QStringLiteral("K.DRUCKDATUM"));
    return query;
}

InvoiceListQuery clubInvoicesQuery(int idVe, const InvoicePageFilter& filter)
{
    InvoiceListQuery query;
    query.sql = QStringLiteral("select K.* from T_VB_REKOPF K where K.ID_VE = ?");
    query.params = {qint64(idVe)};
    // On the club page "DD" filters by the invoice date, because these headers are read by DATUM
    // here.
    appendPageFilter(query, filter, QStringLiteral("K.DATUM"));
    return query;
}

bool dueForReminder(ReminderStage stage, const ReminderCandidate& invoice, const QDate& today)
{
    // Only open invoices that have a due date can be reminded.
    if (invoice.status != QLatin1String("O") || !invoice.dueDate.isValid())
        return false;
    const bool first = stage == ReminderStage::First;
    // For the first stage an existing MDAT1 excludes the invoice; for the second stage a missing
    // one does.
    if (invoice.firstReminder.isValid() == first)
        return false;
    const int period = first ? invoice.period1 : invoice.period2;
    // The comparison is strict. With a due date of 1 March and a period of 14 days, on 16 March
    // today minus 14 is 2 March, which is after 1 March, so the invoice is due. On 15 March it is
    // 1 March, not after, so it is not due. A period of 0 makes the invoice due from the day after
    // its due date.
    return today.addDays(-period) > invoice.dueDate;
}

QList<qint64> memberInvoicesDueForReminder(db::Database& database, qint64 idMg, int idVe, bool federation,
                                           ReminderStage stage, const QDate& today)
{
    return UnitOfWork::read(database, [&](db::Transaction& t) {
        // The periods of the billing settings of each invoice's year (none: 0 days).
        const QString settings = federation ? QStringLiteral("T_ABRVORG_VB A on A.ID_VB = 1")
                                            : QStringLiteral("T_ABRVORG_VE A on A.ID_VE = ?");
        db::Statement select(t, QStringLiteral("select K.ID_RE, K.STATUS, K.ZAHLZIEL, K.MDAT1, A.MAHNFRIST1, A.MAHNFRIST2 "
                                               "from T_VE_REKOPF K left join ")
                                    + settings
                                    + QStringLiteral(" and A.JAHR = extract(year from K.DATUM) "
                                                     "where K.ID_MG = ? order by K.ID_RE"));
        db::Params params;
        if (!federation)
            params.emplace_back(qint64(idVe));
        params.emplace_back(idMg);
        QList<qint64> due;
        db::ResultSet rows = select.open(params);
        while (rows.next()) {
            ReminderCandidate invoice;
            invoice.status = text(rows, "STATUS");
            // Columns are read by position: 2 ZAHLZIEL, 3 MDAT1, 4 MAHNFRIST1, 5 MAHNFRIST2.
            invoice.dueDate = rows.value(2).toDate();
            invoice.firstReminder = rows.value(3).toDate();
            invoice.period1 = int(rows.value(4).toInt64());
            invoice.period2 = int(rows.value(5).toInt64());
            if (dueForReminder(stage, invoice, today))
                due << rows.value(0).toInt64();
        }
        return due;
    });
}

// Example: with a total of 120.00 and nothing paid, a half-yearly debit draws 60.00, even when a
// 5.00 fee has raised the open amount to 125.00. Once a half is paid, it draws the open amount,
// for example 60.00.
Money debitAmount(const Money& summe, const Money& osumme, bool halfYearly, bool paidOnTotal)
{
    if (halfYearly && !paidOnTotal)
        return summe.dividedBy(2).roundedToCents();
    return osumme;
}

bool paidOnTotal(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    // This is an existence test: the first row is enough, and a null BEZAHLT counts as unpaid.
    db::Statement select(transaction, QStringLiteral("select first 1 1 from ") + invoiceTables(level).positions
                                          + QStringLiteral(" where ID_RE = ? and coalesce(BEZAHLT, 0) <> 0"));
    db::ResultSet row = select.open({idRe});
    return row.next();
}

std::optional<DebitPayee> readDebitPayee(db::Transaction& transaction, int idVe)
{
    db::Statement select(transaction, QStringLiteral("select NAME, KTO, BLZ, BANK, IBAN, BIC from T_VEREINE where ID_VE = ?"));
    db::ResultSet rows = select.open({qint64(idVe)});
    if (!rows.next())
        return std::nullopt;
    return DebitPayee{text(rows, "NAME"), text(rows, "KTO"), text(rows, "BLZ"),
                      text(rows, "BANK"), text(rows, "IBAN"), text(rows, "BIC")};
}

MemberDebit memberDebitRow(db::Transaction& transaction, const DebitPayee& payee, qint64 idRe)
{
    MemberDebit debit;
    db::Statement header(transaction, QStringLiteral("select RENR, DRUCKDATUM, STATUS, SUMME, OSUMME, ID_MG, NAME "
                                                     "from T_VE_REKOPF where ID_RE = ?"));
    db::ResultSet invoice = header.open({idRe});
    // A missing invoice is reported as NotOpen, with renr left empty.
    if (!invoice.next()) {
        debit.outcome = MemberDebit::Outcome::NotOpen;
        return debit;
    }
    debit.renr = text(invoice, "RENR");
    // An invoice counts as printed when it has a valid DRUCKDATUM.
    const bool printed = invoice.value(1).toDate().isValid();
    if (!printed || text(invoice, "STATUS") != QLatin1String("O")) {
        debit.outcome = MemberDebit::Outcome::NotOpen;
        return debit;
    }
    const Money summe = invoice.value(3).toMoney();
    const Money osumme = invoice.value(4).toMoney();
    const qint64 idMg = invoice.value(5).toInt64();
    const QString reference = text(invoice, "NAME");
    // The values needed later are copied out before the header result is closed and the member
    // query opens.
    invoice.close();

    // The payer is the invoice's own member, never one found by name.
    db::Statement member(transaction, QStringLiteral("select NAME, VORNAME, KTO_INHABER, ZAHLART, ZAHLUNGSMODUS, MNR, "
                                                     "MANDATS_REF, IBAN, BIC, KTO, BLZ, SEPA_DATUM, STRASSE, PLZ, ORT, LKZ "
                                                     "from T_MITGL where ID_MG = ?"));
    db::ResultSet payer = member.open({idMg});
    // A missing member and an empty IBAN both give NoAccount; renr is already set, so the caller
    // can name the invoice.
    if (!payer.next() || text(payer, "IBAN").isEmpty()) {
        debit.outcome = MemberDebit::Outcome::NoAccount;
        return debit;
    }
    const bool byDebit = text(payer, "ZAHLART") == QLatin1String("Lastschrift");
    const bool halfYearly = byDebit && text(payer, "ZAHLUNGSMODUS") == QLatin1String("H");
    // Because of the short-circuit, the positions are queried only for a half-yearly debit.
    const Money amount = debitAmount(summe, osumme, halfYearly, halfYearly && paidOnTotal(transaction, InvoiceLevel::Member, idRe));
    // An overpaid invoice stays open (its open amount below 0): nothing is drawn from it.
    if (!(amount > Money())) {
        debit.outcome = MemberDebit::Outcome::NoAmount;
        return debit;
    }
    const QString holder = text(payer, "KTO_INHABER");
    const QString mandate = text(payer, "MANDATS_REF");

    SepaTransfer& row = debit.row;
    row.sEmpf = payee.name;
    row.sTyp = QStringLiteral("L");
    row.sEKonto = payee.kto;
    row.sIBAN_E = payee.iban;
    row.sEBLZ = payee.blz;
    row.sBIC_E = payee.bic;
    row.sEBank = payee.bank;
    row.sRef = reference;
    row.sVZweck = QStringLiteral("Rechn. ") + debit.renr;
    // The account holder becomes the payer only for a member who pays by debit and has a holder
    // stored; otherwise the payer is surname plus first name.
    row.sZahlPfl = byDebit && !holder.isEmpty() ? holder : text(payer, "NAME") + QLatin1Char(' ') + text(payer, "VORNAME");
    row.sKonto_Z = text(payer, "KTO");
    row.sIBAN_Z = text(payer, "IBAN");
    row.sBLZ_Z = text(payer, "BLZ");
    row.sBIC_Z = text(payer, "BIC");
    row.sZahlart = text(payer, "ZAHLART");
    // The mandate reference falls back to the member number when none is stored.
    row.sMandant_ID = mandate.isEmpty() ? text(payer, "MNR") : mandate;
    row.fBetrag = amount;
    row.SEPA_DATUM = payer.value(QStringLiteral("SEPA_DATUM")).toDate();
    row.ID_RE = idRe;
    row.sPayerLabel = QStringLiteral("Mitglied ") + text(payer, "MNR") + u' ' + text(payer, "NAME") + QStringLiteral(", ")
                    + text(payer, "VORNAME");
    row.sStrasse = text(payer, "STRASSE");
    row.sPLZ = text(payer, "PLZ");
    row.sOrt = text(payer, "ORT");
    row.sLand = text(payer, "LKZ");
    return debit;
}

} // namespace qel
