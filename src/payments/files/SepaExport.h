#pragma once

#include "payments/files/SepaWriter.h"
#include "payments/transfers/ExportRows.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace qel {

namespace db { class Database; }

// The SEPA export of the transfer list's marked open rows of one initiator: which rows it takes,
// the checks banks refuse files for, the ids and the file. No widgets.

struct SepaRequest {
    SepaKind kind = SepaKind::Debit;
    SepaFormat format = SepaFormat::Current;
    SepaInitiator initiator;  // as shown in the dialog: name as typed, BIC, IBAN, creditor id without blanks
    QString sequenceType = QStringLiteral("FRST");
    QDate date;               // collection date of debits, execution date of transfers
    QDate today;
    QDateTime now;            // the moment the file is written
    QString currency = QStringLiteral("EUR"); // the setting KCURR
    QString file;
    // The initiator's own STRASSE, PLZ and ORT (its country is that of its IBAN), and whose they
    // are: the federation's or the current club's.
    SepaPostalAddress ownAddress;
    bool federation = false;
};

// The rows a file of the kind takes, in the list's order: marked, open (no LS_DATUM), of the
// kind; a debit whose payee BIC (BIC_E) equals the initiator's BIC exactly, a transfer whose
// payer IBAN (IBAN_Z) equals the initiator's IBAN exactly.
std::vector<TransferRow> SepaCandidates(const std::vector<TransferRow>& rows, SepaKind kind, const SepaInitiator& own);

// A row whose counterparty BIC (BIC_Z of a debit, BIC_E of a transfer) is empty and whose IBAN
// is German gets the BIC of the IBAN's bank code (characters 5-12), when the bank table knows it.
using BicLookup = std::function<QString(const QString& bankCode)>;
void FillBicsFromIbans(std::vector<TransferRow>& rows, SepaKind kind, const BicLookup& lookup);

// For the protocol: a row without the counterparty's bank name (BANK_Z of a debit, BANK_E of a
// transfer; debit rows keep none, their forms show it from the bank table) gets the name of its
// German IBAN's bank code, when the bank table knows it.
using BankNameLookup = std::function<QString(const QString& bankCode)>;
void FillBankNamesFromIbans(std::vector<TransferRow>& rows, SepaKind kind, const BankNameLookup& lookup);

// What stops the file because of one row, naming it; empty when the row can be written. A debit
// whose mandate was signed after `today` (the day the file is made) is refused, and one whose
// mandate reference would have to be changed to fit the file (MandateReferenceProblem). A row
// whose other party banks outside the EEA needs that party's BIC in either format, and in the
// current format (SepaNeedsAddress) that party's town (at most 35 characters as written) and
// country.
QString SepaRowProblem(const TransferRow& row, SepaKind kind, SepaFormat format, const QDate& today);

// The collection date of debits: a TARGET2 day from the next one after today up to today + 15
// (a refusal names the next valid day). The execution date of transfers: tomorrow to today + 15.
// An empty date: "Bitte geben Sie das Ausführungsdatum ein!".
QString SepaDateProblem(SepaKind kind, const QDate& date, const QDate& today);
// The first date SepaDateProblem accepts for a file made `today`: for debits the TARGET2 day
// after the day the bank takes the file in, for transfers tomorrow.
QDate FirstSepaDate(SepaKind kind, const QDate& today);

// What stops the file because of the initiator or the settings: a currency other than EUR, an
// empty BIC or IBAN, an invalid one, a missing or invalid creditor id (debits only).
QString SepaInitiatorProblem(const SepaRequest& request);

// What stops a transfer file in the current format because of the initiator's own address: with
// a payee banking outside the EEA among the rows the file carries the initiator's address, so
// its town must be known and the address must fit the bank's lengths. The message names the
// initiator and the first such row; empty when nothing stops the file.
QString SepaOwnAddressProblem(const std::vector<TransferRow>& rows, const SepaRequest& request);

// The initiator's name as the file carries it: SEPA characters, at most 27.
QString SepaInitiatorName(const QString& typed);

// True when the file must carry the address of the row's other party: the current format and an
// IBAN of a SEPA country outside the EEA.
bool SepaNeedsAddress(const TransferRow& row, SepaKind kind, SepaFormat format);

// The transaction of a row, its texts reduced to the SEPA characters and cut to their lengths.
// A debit carries its mandate reference as stored (MndtId and EndToEndId); a transfer's
// reference is reduced. With SepaNeedsAddress the other party's structured address.
SepaPayment SepaPaymentOf(const TransferRow& row, SepaKind kind, SepaFormat format = SepaFormat::Current);

// MsgId: BIC, "-", the running number and the moment (yyyyMMddHHmmss); PmtInfId: "PMT-ID", the
// number, "-" and the moment.
QString SepaMessageId(const QString& bic, qint64 number, const QDateTime& now);
QString SepaPaymentInfoId(qint64 number, const QDateTime& now);

// The next running number of the SEPA files (a sequence of the database, drawn in its own
// transaction): two exports never share one, also from two seats.
qint64 NextSepaMessageNumber(db::Database& database);

// The document of the rows (checked before). A transfer file of the current format with a payee
// banking outside the EEA carries the initiator's own address with the country of its IBAN.
SepaDocument BuildSepaDocument(const std::vector<TransferRow>& rows, const SepaRequest& request, qint64 number);

// Writes the file through QSaveFile with mode 0600: complete or not at all. Throws qel::Error
// "SEPA-Datei kann nicht erzeugt werden!" with the reason.
void SaveSepaFile(const QString& fileName, const QByteArray& bytes);

// An id as banks accept it: 1 to 35 characters, not beginning or ending with "/", no "//".
bool IsSepaId(const QString& id);

} // namespace qel
