/*
 * Turns invoices into SEPA debit or credit transfer rows of the transfer list, either at club
 * level (the federation's invoices to clubs) or at member level. CreatePaymentOrders calls
 * createPaymentOrder once for each invoice, each call in its own unit of work, and collects the
 * count written, the errors and whether the user stopped. createPaymentOrder locks the invoice
 * header, collects every reason the invoice does not qualify, checks the payer's bank data from
 * readPayer, and only then builds the row and passes it to CreateSEPAUeberW. readOrderPayee
 * supplies the payee beforehand, and PaymentOrderSummaryText turns the summary into the final
 * message.
 */
#include "billing/PaymentOrders.h"

#include "payments/bank/BankLookup.h"
#include "payments/transfers/SepaText.h"
#include "payments/transfers/TransferRows.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

namespace {

QString text(const db::ResultSet& rows, const char* column)
{
    return rows.value(QString::fromLatin1(column)).toString().trimmed();
}

// The EBENE value of T_UEBWLIST: "V" for club-level invoices, "M" for member-level ones.
QString levelMarker(InvoiceLevel level)
{
    return level == InvoiceLevel::Club ? QStringLiteral("V") : QStringLiteral("M");
}

QString paymentKind(PaymentOrderMode mode)
{
    // Compared with the invoice's ZA: a debit run expects "L", every other run expects "Ü".
    return mode == PaymentOrderMode::Debit ? QStringLiteral("L") : QStringLiteral("Ü");
}

// The payer of the invoice as its recipient's row gives it.
struct OrderPayer {
    QString name, kto, blz, bic, iban, mandate;
    QDate sepaDate;
    QString label;                       // "Mitglied 17 Müller, Hans", "Verein 0815 KGV Eiche"
    QString strasse, plz, ort, land;     // the address, for a bank outside the EEA
};

// An unknown recipient gives an empty payer, which the bank data checks in createPaymentOrder then
// reject.
OrderPayer readPayer(db::Transaction& t, InvoiceLevel level, qint64 recipient, const QString& name, const QString& firstName,
                     bool debit)
{
    OrderPayer payer;
    if (level == InvoiceLevel::Club) {
        db::Statement select(t, QStringLiteral("select BLZ, KTO, VEREIN, VNR, BIC, IBAN, SEPA_DATUM, MANDATS_REF, STRASSE, PLZ, "
                                               "ORT from T_VEREINE where ID_VE = ?"));
        db::ResultSet row = select.open({recipient});
        if (!row.next())
            return payer;
        // At club level the payer name is "QEL", the club name and the club number. The account
        // holder rule does not apply, and land stays empty.
        payer.name = QStringLiteral("QEL ") + text(row, "VEREIN") + QStringLiteral(", ") + text(row, "VNR");
        payer.mandate = DebitMandateReference(text(row, "MANDATS_REF"), text(row, "VNR"));
        payer.kto = text(row, "KTO");
        payer.blz = text(row, "BLZ");
        payer.bic = text(row, "BIC");
        payer.iban = text(row, "IBAN");
        payer.sepaDate = row.value(QStringLiteral("SEPA_DATUM")).toDate();
        payer.label = QStringLiteral("Verein ") + text(row, "VNR") + u' ' + text(row, "VEREIN");
        payer.strasse = text(row, "STRASSE");
        payer.plz = text(row, "PLZ");
        payer.ort = text(row, "ORT");
        return payer;
    }
    // A member invoice without a name gives an empty payer even when the member exists.
    if (name.isEmpty())
        return payer;
    db::Statement select(t, QStringLiteral("select BLZ, KTO, MNR, BIC, IBAN, SEPA_DATUM, MANDATS_REF, KTO_INHABER, STRASSE, PLZ, "
                                           "ORT, LKZ from T_MITGL where ID_MG = ?"));
    db::ResultSet row = select.open({recipient});
    if (!row.next())
        return payer;
    const QString holder = text(row, "KTO_INHABER");
    // The account holder names the payer only for debits, and only when a holder is stored.
    payer.name = debit && !holder.isEmpty() ? holder : name + u' ' + firstName;
    payer.mandate = DebitMandateReference(text(row, "MANDATS_REF"), text(row, "MNR"));
    payer.kto = text(row, "KTO");
    payer.blz = text(row, "BLZ");
    payer.bic = text(row, "BIC");
    payer.iban = text(row, "IBAN");
    payer.sepaDate = row.value(QStringLiteral("SEPA_DATUM")).toDate();
    payer.label = QStringLiteral("Mitglied ") + text(row, "MNR") + u' ' + name + QStringLiteral(", ") + firstName;
    payer.strasse = text(row, "STRASSE");
    payer.plz = text(row, "PLZ");
    payer.ort = text(row, "ORT");
    payer.land = text(row, "LKZ");
    return payer;
}

// A German IBAN names its bank: characters 5 to 12 are the bank code.
QString bicOfGermanIban(db::Database& database, const QString& iban)
{
    // Blanks are removed and letters upper-cased first. For example, "de12 3456 7890 12" becomes
    // "DE1234567890 12" without the blank, and mid(4, 8) gives "34567890". Anything that is not
    // German, or is shorter than 12 characters, gives an empty BIC.
    const QString compact = WithoutBlanks(iban).toUpper();
    if (!compact.startsWith(QLatin1String("DE")) || compact.size() < 12)
        return {};
    return GetBICFromBLZ(database, compact.mid(4, 8));
}

} // namespace

QString DebitMandateReference(const QString& storedReference, const QString& payerNumber)
{
    // A stored reference wins once trimmed; otherwise the trimmed payer number is used, which may
    // itself be empty.
    const QString own = storedReference.trimmed();
    return own.isEmpty() ? payerNumber.trimmed() : own;
}

std::optional<DebitPayee> readOrderPayee(db::Transaction& transaction, InvoiceLevel level, int idVe)
{
    // Member invoices are paid to the club. Club invoices are paid to the first T_VERBAND row by
    // ID_VB, using its first account.
    if (level == InvoiceLevel::Member)
        return readDebitPayee(transaction, idVe);
    db::Statement select(transaction, QStringLiteral("select first 1 NAME, KTO1, BLZ1, BANK1, IBAN1, BIC1 from T_VERBAND "
                                                     "order by ID_VB"));
    db::ResultSet row = select.open();
    if (!row.next())
        return std::nullopt;
    return DebitPayee{text(row, "NAME"), text(row, "KTO1"), text(row, "BLZ1"),
                      text(row, "BANK1"), text(row, "IBAN1"), text(row, "BIC1")};
}

void lockInvoiceForOrder(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    // The row lock holds until the transaction ends, so a second run on the same invoice waits
    // instead of passing the pending check at the same time. A missing invoice locks nothing;
    // createPaymentOrder's own select then reports it.
    db::Statement lock(transaction, QStringLiteral("select ID_RE from ") + invoiceTables(level).header
                                        + QStringLiteral(" where ID_RE = ? for update with lock"));
    db::ResultSet row = lock.open({idRe});
    row.next();
}

bool paymentOrderPending(db::Transaction& transaction, InvoiceLevel level, qint64 idRe)
{
    const QString header = invoiceTables(level).header;
    // A list entry is pending when it has not been exported (no LS_DATUM), or, once exported, when
    // it is a debit whose invoice still has LS_STATUS "L" or a transfer whose invoice is still
    // open.
    db::Statement select(transaction,
                         QStringLiteral("select count(*) from T_UEBWLIST U join ") + header
                             + QStringLiteral(" K on K.ID_RE = U.ID_RE where U.ID_RE = ? and U.EBENE = ? and "
                                              "(U.LS_DATUM is null or (U.TYP = 'L' and K.LS_STATUS = 'L') "
                                              "or (U.TYP <> 'L' and K.STATUS = 'O'))"));
    db::ResultSet row = select.open({idRe, levelMarker(level)});
    return row.next() && row.value(0).toInt64() > 0;
}

PaymentOrderResult createPaymentOrder(db::Transaction& transaction, const PaymentOrderRun& run, const DebitPayee& payee,
                                      qint64 idRe)
{
    // The lock comes first, so the state read below cannot change before this transaction ends.
    lockInvoiceForOrder(transaction, run.level, idRe);
    const InvoiceTables& tables = invoiceTables(run.level);
    db::Statement select(transaction, QStringLiteral("select RENR, NAME, VORNAME, ") + tables.recipientColumn
                                          + QStringLiteral(" as RECIPIENT, DRUCKDATUM, STATUS, ZA, ZM, SUMME, OSUMME, "
                                                           "coalesce(MAHN1GEB, 0) + coalesce(MAHN2GEB, 0) as FEES from ")
                                          + tables.header + QStringLiteral(" where ID_RE = ?"));
    db::ResultSet invoice = select.open({idRe});
    if (!invoice.next())
        throw Error(QStringLiteral("Rechnung mit der ID %1 gibt es nicht (mehr).").arg(idRe));

    PaymentOrderResult result;
    result.renr = text(invoice, "RENR");
    const Money summe = invoice.value(QStringLiteral("SUMME")).toMoney();
    const Money osumme = invoice.value(QStringLiteral("OSUMME")).toMoney();
    const QString zm = text(invoice, "ZM");
    const QString za = text(invoice, "ZA");
    const QString name = text(invoice, "NAME");
    const QString firstName = text(invoice, "VORNAME");
    const qint64 recipient = invoice.value(QStringLiteral("RECIPIENT")).toInt64();
    const bool halfYearly = zm == QLatin1String("H");
    // Half-yearly is decided here by the invoice's own ZM, not by the member's current payment
    // mode.
    const Money amount = debitAmount(summe, osumme, halfYearly, halfYearly && paidOnTotal(transaction, run.level, idRe));
    if (invoice.value(QStringLiteral("DRUCKDATUM")).isEmpty())
        result.reasons << QStringLiteral("Noch nicht gedruckt!");
    const bool open = text(invoice, "STATUS") == QLatin1String("O");
    if (!open)
        result.reasons << QStringLiteral("STATUS<>Offen");
    if (za != paymentKind(run.mode))
        result.reasons << QStringLiteral("Zahlungsart falsch");
    // An overpaid invoice stays open (its open amount below 0): nothing is drawn from or paid to it.
    // One that is not open is refused for its state; its open amount (0 once paid) says no more.
    if (!(summe > Money()) || (open && !(amount > Money())))
        result.reasons << QStringLiteral("Betrag nicht größer 0");
    // Any reminder fee on the invoice, of either stage, stops the order.
    if (!invoice.value(QStringLiteral("FEES")).toMoney().isZero())
        result.reasons << QStringLiteral("Mahngebühren vorhanden");
    invoice.close();
    if (paymentOrderPending(transaction, run.level, idRe))
        result.reasons << OrderPending;
    if (!result.reasons.isEmpty()) {
        result.outcome = PaymentOrderResult::Outcome::NotQualified;
        return result;
    }

    const bool debit = run.mode == PaymentOrderMode::Debit;
    OrderPayer payer = readPayer(transaction, run.level, recipient, name, firstName, debit);
    // A missing BIC is derived from a German IBAN before the bank data checks.
    if (payer.bic.isEmpty())
        payer.bic = bicOfGermanIban(transaction.database(), payer.iban);
    QString faults;
    // Under SEPA the payment mode must be "J" or "H", IBAN and BIC are needed, and debits also
    // need a SEPA date. Each fault adds ", name", so the message reads, for example, "RENR 42
    // fehlerhafte Daten, IBAN, BIC". Without SEPA only account number and bank code are checked.
    if (run.sepaOn) {
        if (zm != QLatin1String("J") && zm != QLatin1String("H"))
            faults += QStringLiteral(", Zahlungsmodus");
        if (payer.iban.isEmpty())
            faults += QStringLiteral(", IBAN");
        if (payer.bic.isEmpty())
            faults += QStringLiteral(", BIC");
        if (debit && !payer.sepaDate.isValid())
            faults += QStringLiteral(", SEPA-Datum");
        if (!faults.isEmpty())
            result.message = QStringLiteral("RENR ") + result.renr + QStringLiteral(" fehlerhafte Daten") + faults;
    } else if (payer.kto.isEmpty() || payer.blz.isEmpty()) {
        result.message = QStringLiteral("RENR ") + result.renr + QStringLiteral(", Bankverbindung Rechnungsempfänger unvollständig.");
    }
    // A faulty invoice returns before any row is built or written.
    if (!result.message.isEmpty()) {
        result.outcome = PaymentOrderResult::Outcome::Faulty;
        return result;
    }

    SepaTransfer row;
    row.sEmpf = payee.name;
    // The list knows debits ("L") and credit transfers ("G") only.
    row.sTyp = debit ? QStringLiteral("L") : QStringLiteral("G");
    row.sEKonto = payee.kto;
    row.sIBAN_E = payee.iban;
    row.sEBLZ = payee.blz;
    row.sBIC_E = payee.bic;
    row.sEBank = payee.bank;
    row.sRef = name;
    row.sVZweck = QStringLiteral("Rechn. ") + result.renr;
    row.sZahlPfl = payer.name;
    row.sKonto_Z = payer.kto;
    row.sIBAN_Z = payer.iban;
    row.sBLZ_Z = payer.blz;
    row.sBIC_Z = payer.bic;
    row.sZahlart = za;
    row.sMandant_ID = payer.mandate;
    row.fBetrag = amount;
    row.SEPA_DATUM = payer.sepaDate;
    row.ID_RE = idRe;
    row.sPayerLabel = payer.label;
    row.sStrasse = payer.strasse;
    row.sPLZ = payer.plz;
    row.sOrt = payer.ort;
    row.sLand = payer.land;
    // Club-level invoices are the federation's, so they go into the federation's list. A non-empty
    // message from CreateSEPAUeberW means the row was refused.
    result.message = CreateSEPAUeberW(transaction, row,
                                      run.level == InvoiceLevel::Club ? TransferLevel::Federation : TransferLevel::Club);
    result.outcome = result.message.isEmpty() ? PaymentOrderResult::Outcome::Written : PaymentOrderResult::Outcome::Refused;
    return result;
}

PaymentOrderSummary CreatePaymentOrders(db::Database& database, const PaymentOrderRun& run, const DebitPayee& payee,
                                        const QList<qint64>& invoices, const PaymentOrderQuestions& questions)
{
    PaymentOrderSummary summary;
    for (int i = 0; i < invoices.size(); ++i) {
        // The progress callback gets a 1-based position and the total.
        if (questions.progress)
            questions.progress(i + 1, invoices.size());
        PaymentOrderResult result;
        try {
            result = UnitOfWork::run(database, [&](db::Transaction& t) { return createPaymentOrder(t, run, payee, invoices.at(i)); });
        } catch (const std::exception& e) {
            // An exception is recorded under the invoice's ID, and the loop continues with the
            // next invoice.
            summary.errors << QStringLiteral("Rechnung (ID %1): ").arg(invoices.at(i)) + userMessage(e);
            continue;
        }
        switch (result.outcome) {
        case PaymentOrderResult::Outcome::Written:
            ++summary.written;
            break;
        case PaymentOrderResult::Outcome::Faulty:
            summary.errors << result.message;
            break;
        case PaymentOrderResult::Outcome::Refused:
            // A refused row is not counted as an error; it only offers to stop the run.
            if (questions.askAbort && questions.askAbort(result.message + QStringLiteral("\n\nAbbrechen?")))
                summary.stopped = true;
            break;
        case PaymentOrderResult::Outcome::NotQualified: {
            QString message = QStringLiteral("Rechnung ") + result.renr
                              + QStringLiteral("\n kann nicht als Lastschrift/Überweisung angelegt werden.\n");
            for (const QString& reason : std::as_const(result.reasons))
                message += reason + u'\n';
            // For a non-qualifying invoice the user may stop only when more invoices follow; for
            // the last one the message is just shown.
            if (i + 1 < invoices.size()) {
                if (questions.askAbort && questions.askAbort(message + QStringLiteral("Abbrechen ?")))
                    summary.stopped = true;
            } else if (questions.showError) {
                questions.showError(message);
            }
            break;
        }
        }
        if (summary.stopped)
            break;
    }
    // progress(0, 0) signals the end, also after the user has stopped the run.
    if (questions.progress)
        questions.progress(0, 0);
    return summary;
}

QString PaymentOrderSummaryText(const PaymentOrderSummary& summary, bool sepaOn)
{
    // Without SEPA the count names DTAUS.
    const QString count = QString::number(summary.written) + QStringLiteral(" Zahlungsanweisungen für ")
                          + (sepaOn ? QStringLiteral("SEPA") : QStringLiteral("DTAUS")) + QStringLiteral(" wurden erzeugt");
    if (summary.errors.isEmpty())
        return count;
    // The errors come first, one per line, and the count follows after a blank line with a closing
    // full stop.
    return QStringLiteral("Fehler aufgetreten:\n") + summary.errors.join(u'\n') + QStringLiteral("\n\n") + count + u'.';
}

} // namespace qel
