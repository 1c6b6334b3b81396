#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// Which level makes a transfer-list row: the federation (federation edition) or a club.
enum class TransferLevel { Federation, Club };

// The arguments of a SEPA row of the transfer list, in the order callers know them
// (TDM.CreateSEPAUeberW). Payee fields end in E, payer fields in Z.
struct SepaTransfer {
    QString sEmpf;        // payee name
    QString sTyp;         // "L" direct debit, "G" credit transfer
    QString sEKonto;      // payee account number (old form)
    QString sIBAN_E;
    QString sEBLZ;        // payee bank code (old form)
    QString sBIC_E;
    QString sEBank;
    QString sRef;         // customer reference
    QString sVZweck;      // remittance text
    QString sZahlPfl;     // payer name
    QString sKonto_Z;
    QString sIBAN_Z;
    QString sBLZ_Z;
    QString sBIC_Z;
    QString sZahlart;     // the payment kind as the caller knows it ("Lastschrift", "Gutschrift", "L")
    QString sCurr = QStringLiteral("EUR");
    QString sMandant_ID;  // mandate reference
    Money fBetrag;
    QDate SEPA_DATUM;     // mandate date; null when none
    qint64 ID_RE = 0;     // invoice the row comes from; 0 when none
    // Who pays, as a refusal names it ("Mitglied 17 Müller, Hans", "Verein 0815 KGV Eiche");
    // empty: the payer's name.
    QString sPayerLabel;
    // The address of the other party (the payer of a debit, the payee of a transfer): street,
    // postcode, town and country (ISO code, or the vehicle code a member record keeps).
    QString sStrasse, sPLZ, sOrt, sLand;
};

// The row as it is written: texts reduced to the SEPA character set and cut to their lengths,
// account data without blanks, IBAN and BIC upper-cased, the amount in whole cents. The mandate
// reference of a debit stays exactly as given (the signed mandate names it); the address stays
// as given, its country as an ISO code (IsoCountryOf).
SepaTransfer PrepareSepaTransfer(const SepaTransfer& row);

// Why the prepared row cannot become a SEPA row; empty when it can. Names the missing fields
// ("Empfänger", "BIC Zahlungspflichtiger", ... followed by " fehlt.") and the IBANs that fail
// their check digits, then the payee and the payer. A side with IBAN and BIC needs no old
// account number and bank code. A debit whose mandate reference would have to be changed to go
// into a SEPA file (MandateReferenceProblem) is refused naming the reference and the payer.
QString SepaTransferProblems(const SepaTransfer& prepared);

// TDM.CreateSEPAUeberW: checks the row and adds it to the transfer list through
// P_WRITE_SEPA_UEBERWEISUNG inside the caller's transaction. Returns an empty text when the row
// was added; otherwise the message for the user (missing data, or "Überweisung: <purpose>
// konnte nicht angelegt werden" when the database refused it) and nothing was written.
// Never throws for a refused row; the transaction stays usable for the next one.
QString CreateSEPAUeberW(db::Transaction& transaction, const SepaTransfer& row, TransferLevel level);
// The same in a transaction of its own.
QString CreateSEPAUeberW(db::Database& database, const SepaTransfer& row, TransferLevel level);

// The arguments of a row of the older account-number form (TDM.CreateUeberW).
struct AccountTransfer {
    QString sEmpf;
    QString sTyp;
    QString sEKonto;
    QString sEBLZ;
    QString sEBank;
    QString sRef;
    QString sVZweck;
    QString sZahlPfl;
    QString sKonto_Z;
    QString sBLZ_Z;
    QString sZahlart;
    QString sCurr = QStringLiteral("EUR");
    Money fBetrag;
};

// TDM.CreateUeberW: double quotes become "*", texts and account data are cut (no character
// reduction, no completeness check) and the row is added through P_WRITE_UEBERWEISUNG in the
// caller's transaction. Throws qel::Error "Überweisung kann nicht angelegt werden" when the
// database refuses it.
void CreateUeberW(db::Transaction& transaction, const AccountTransfer& row);

// The next key of a row the list window inserts by hand (P_GETNEXT_UEBWID).
qint64 NextTransferId(db::Transaction& transaction);

} // namespace qel
