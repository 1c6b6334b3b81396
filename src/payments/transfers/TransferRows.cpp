/*
 * Prepares, checks and writes rows of the transfer list. PrepareSepaTransfer makes the written
 * form of a SEPA row, and SepaTransferProblems collects every reason that form cannot be saved.
 * CreateSEPAUeberW runs both and only then calls P_WRITE_SEPA_UEBERWEISUNG in the caller's
 * transaction, turning a database Error into a message instead of an exception. Its Database
 * overload wraps the same steps in a transaction of its own. CreateUeberW writes the older
 * account-number rows without any check, and NextTransferId draws a key for rows inserted by hand.
 */
#include "payments/transfers/TransferRows.h"

#include "payments/bank/Iban.h"
#include "payments/bank/SepaCountries.h"
#include "payments/transfers/SepaCheck.h"
#include "payments/transfers/SepaText.h"

#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <QStringList>

namespace qel {

namespace {

// Texts the database column keeps as they are (the row forms store what is typed).
QString reduced(const QString& text, int length)
{
    // ReplUml runs first and CutTo second, so the length limit applies to the replaced text.
    return CutTo(ReplUml(text), length);
}

// Account data loses its blanks before the cut, so "1234 5678 90" becomes "1234567890" and counts
// as 10 characters against the limit.
QString account(const QString& text, int length)
{
    return CutTo(WithoutBlanks(text), length);
}

// Only trailing spaces are stripped, so a value made only of spaces counts as missing, while a tab
// or newline counts as present.
bool missing(const QString& value)
{
    QString text = value;
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text.isEmpty();
}

// An empty text is passed as a default Value rather than an empty string.
Value textOrNull(const QString& text)
{
    return text.isEmpty() ? Value() : Value(text);
}

// A null or otherwise invalid QDate is passed as a default Value.
Value dateOrNull(const QDate& date)
{
    return date.isValid() ? Value(date) : Value();
}

// Federation gives "V"; every other level, here Club, gives "M".
QString levelMarker(TransferLevel level)
{
    return level == TransferLevel::Federation ? QStringLiteral("V") : QStringLiteral("M");
}

// Trimming and upper-casing make " l" count as a debit as well as "L".
bool isDebitRow(const SepaTransfer& row)
{
    return row.sTyp.trimmed().toUpper() == QLatin1String("L");
}

// Built from the purpose text, so callers pass the prepared row to get the cut text.
QString rowFailed(const SepaTransfer& p)
{
    return QStringLiteral("Überweisung: ") + p.sVZweck + QStringLiteral(" konnte nicht angelegt werden");
}

} // namespace

// Starts from a full copy, so fields not reassigned here keep the caller's values unchanged: sTyp,
// sCurr, ID_RE, SEPA_DATUM and sPayerLabel.
SepaTransfer PrepareSepaTransfer(const SepaTransfer& row)
{
    SepaTransfer p = row;
    // Upper-casing lets a typed "l" match the "L" comparison in SepaTransferProblems.
    p.sZahlart = row.sZahlart.toUpper();
    p.sEmpf = reduced(row.sEmpf, 40);
    p.sVZweck = reduced(row.sVZweck, 40);
    p.sRef = reduced(row.sRef, 27);
    p.sZahlPfl = reduced(row.sZahlPfl, 40);
    // A debit carries the reference of the signed mandate: it is checked, never rewritten.
    p.sMandant_ID = isDebitRow(row) ? row.sMandant_ID : reduced(row.sMandant_ID, 35);
    p.sEBank = reduced(row.sEBank, 40);
    p.sEKonto = account(row.sEKonto, 13);
    p.sEBLZ = account(row.sEBLZ, 15);
    p.sKonto_Z = account(row.sKonto_Z, 13);
    p.sBLZ_Z = account(row.sBLZ_Z, 15);
    // Banks take IBAN and BIC in capitals only.
    p.sBIC_Z = account(row.sBIC_Z, 11).toUpper();
    p.sBIC_E = account(row.sBIC_E, 11).toUpper();
    p.sIBAN_Z = account(row.sIBAN_Z, 35).toUpper();
    p.sIBAN_E = account(row.sIBAN_E, 35).toUpper();
    // A bank file carries whole cents.
    p.fBetrag = row.fBetrag.roundedToCents();
    // Address parts are only trimmed and cut, without ReplUml.
    p.sStrasse = CutTo(row.sStrasse.trimmed(), 60);
    p.sPLZ = CutTo(row.sPLZ.trimmed(), 10);
    p.sOrt = CutTo(row.sOrt.trimmed(), 60);
    // Converted through IsoCountryOf first, then cut to 5 characters.
    p.sLand = CutTo(IsoCountryOf(row.sLand), 5);
    return p;
}

// Expects a row already passed through PrepareSepaTransfer. It builds three parts (missing fields,
// IBANs failing CheckIBAN, and a mandate problem) and returns empty only when all three are empty.
QString SepaTransferProblems(const SepaTransfer& p)
{
    // The old account number and bank code are needed only on a side that lacks IBAN or BIC.
    const bool payeeSepa = !missing(p.sIBAN_E) && !missing(p.sBIC_E);
    const bool payerSepa = !missing(p.sIBAN_Z) && !missing(p.sBIC_Z);
    QString absent;
    // Each missing value adds its label and a newline, so the labels appear one per line in the
    // order they are checked.
    auto need = [&](const QString& value, const char* label) {
        if (missing(value))
            absent += QString::fromUtf8(label) + u'\n';
    };
    need(p.sEmpf, "Empfänger");
    need(p.sVZweck, "Verwendungszweck");
    need(p.sZahlPfl, "Zahlungspflichtiger");
    // Example: a payee with an IBAN but no BIC is not payeeSepa, so "Empfängerkonto" and
    // "Empfänger-BLZ" are required as well as "BIC Empfänger".
    if (!payeeSepa) {
        need(p.sEKonto, "Empfängerkonto");
        need(p.sEBLZ, "Empfänger-BLZ");
    }
    // BIC and IBAN are demanded on both sides whether or not the old account data is present.
    need(p.sBIC_E, "BIC Empfänger");
    need(p.sIBAN_E, "IBAN Empfänger");
    if (!payerSepa) {
        need(p.sKonto_Z, "Konto Zahlungspflichtiger");
        need(p.sBLZ_Z, "BLZ Zahlungspflichtiger");
    }
    need(p.sBIC_Z, "BIC Zahlungspflichtiger");
    need(p.sIBAN_Z, "IBAN Zahlungspflichtiger");
    // The mandate date is reported missing only when the prepared payment kind is exactly "L".
    if (!p.SEPA_DATUM.isValid() && p.sZahlart == QLatin1String("L"))
        absent += QStringLiteral("\nSEPA-Datum");

    QString invalid;
    // An empty IBAN is reported once, under the missing fields, and is not also checked here.
    if (!missing(p.sIBAN_E) && !CheckIBAN(p.sIBAN_E))
        invalid += QStringLiteral("IBAN Empfänger ungültig: ") + p.sIBAN_E + u'\n';
    if (!missing(p.sIBAN_Z) && !CheckIBAN(p.sIBAN_Z))
        invalid += QStringLiteral("IBAN Zahlungspflichtiger ungültig: ") + p.sIBAN_Z + u'\n';

    // The mandate reference of a debit cannot be changed to fit: the debtor signed it as it is.
    const QString mandate = isDebitRow(p) && !p.sMandant_ID.isEmpty() ? MandateReferenceProblem(p.sMandant_ID) : QString();

    if (absent.isEmpty() && invalid.isEmpty() && mandate.isEmpty())
        return {};
    // Example: with only the purpose missing, the text is "Verwendungszweck\n fehlt.\n" followed
    // by the payee and payer lines.
    QString text;
    if (!absent.isEmpty())
        text += absent + QStringLiteral(" fehlt.\n");
    text += invalid;
    if (!mandate.isEmpty())
        text += mandate + QStringLiteral("\nKorrigieren Sie die Mandatsreferenz ")
              + (p.sPayerLabel.isEmpty() ? QStringLiteral("beim Zahlungspflichtigen") : QStringLiteral("bei ") + p.sPayerLabel)
              + QStringLiteral(".\n");
    text += QStringLiteral("Zahlungsempfänger: ") + p.sEmpf + QStringLiteral("\nZahlungspflichtiger: ") + p.sZahlPfl;
    return text;
}

// The row is prepared and checked before any statement is made, so a refused row writes nothing. A
// database Error is caught here so that it cannot leave the caller's transaction mid-exception.
QString CreateSEPAUeberW(db::Transaction& transaction, const SepaTransfer& row, TransferLevel level)
{
    const SepaTransfer p = PrepareSepaTransfer(row);
    const QString problems = SepaTransferProblems(p);
    if (!problems.isEmpty())
        return problems;
    try {
        db::Statement write(transaction,
                            QStringLiteral("execute procedure P_WRITE_SEPA_UEBERWEISUNG(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The 24 values follow the parameter order of the procedure. Optional texts and the date
        // go through textOrNull or dateOrNull; names, IBANs, BICs and the purpose are always sent
        // as text.
        write.execute({p.sEmpf, p.sTyp, textOrNull(p.sEKonto), p.sIBAN_E, textOrNull(p.sEBLZ), p.sBIC_E,
                       textOrNull(p.sEBank), p.sCurr, p.fBetrag, textOrNull(p.sRef), p.sVZweck, p.sZahlPfl,
                       textOrNull(p.sKonto_Z), p.sIBAN_Z, textOrNull(p.sBLZ_Z), p.sBIC_Z, dateOrNull(p.SEPA_DATUM),
                       textOrNull(p.sMandant_ID), p.ID_RE, levelMarker(level), textOrNull(p.sStrasse),
                       textOrNull(p.sPLZ), textOrNull(p.sOrt), textOrNull(p.sLand)});
    } catch (const Error&) {
        return rowFailed(p);
    }
    return {};
}

// The transaction is committed only when the row was added; for a refused row it is left
// uncommitted. An Error from opening or committing the transaction also becomes the rowFailed
// message.
QString CreateSEPAUeberW(db::Database& database, const SepaTransfer& row, TransferLevel level)
{
    try {
        db::Transaction transaction(database);
        const QString result = CreateSEPAUeberW(transaction, row, level);
        if (result.isEmpty())
            transaction.commit();
        return result;
    } catch (const Error&) {
        return rowFailed(PrepareSepaTransfer(row));
    }
}

// Double quotes become "*" before each text is cut. Account data is stripped of blanks, and the
// amount is rounded to cents. Any database Error is replaced by one generic Error, so the original
// message is lost.
void CreateUeberW(db::Transaction& transaction, const AccountTransfer& row)
{
    auto text = [](const QString& s, int length) { return CutTo(QString(s).replace(u'"', u'*'), length); };
    try {
        db::Statement write(transaction,
                            QStringLiteral("execute procedure P_WRITE_UEBERWEISUNG(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        write.execute({text(row.sEmpf, 40), row.sTyp, account(row.sEKonto, 13), account(row.sEBLZ, 15),
                       text(row.sEBank, 40), row.sCurr, row.fBetrag.roundedToCents(), text(row.sRef, 27),
                       text(row.sVZweck, 40), text(row.sZahlPfl, 40), account(row.sKonto_Z, 13),
                       account(row.sBLZ_Z, 15)});
    } catch (const Error&) {
        throw Error(QStringLiteral("Überweisung kann nicht angelegt werden"));
    }
}

// Reads the first column of the first result row; an empty result throws instead of returning a
// key.
qint64 NextTransferId(db::Transaction& transaction)
{
    db::Statement next(transaction, QStringLiteral("select ID from P_GETNEXT_UEBWID"));
    db::ResultSet rows = next.open();
    if (!rows.next())
        throw Error(QStringLiteral("Kein neuer Schlüssel für die Überweisungsliste"));
    return rows.value(0).toInt64();
}

} // namespace qel
