#pragma once

#include "payments/transfers/TransferRows.h"

#include "foundation/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qel {

namespace db { class Database; class Transaction; }
class TADBs;

// A lease payment date "TT.MM." as the lease lists read it: the day is the number before
// the first point (0 when there is none), the month the text after the first point (the
// whole text when there is none) without points, blanks and the letter s. A part that is not
// a number gives 0; the month is not checked ("15.13." gives 13).
struct PaymentDate {
    int day = 0;
    int month = 0;
};
PaymentDate ReadPaymentDate(const QString& zahltermin);

// The month of a lease payment date (ReadPaymentDate) when it is one, 1 to 12; else 0.
int PaymentMonth(const QString& zahltermin);

// Why a payment date typed into the field `label` cannot be kept: one that falls in no month
// ("31.13.") would leave its lease out of every monthly list and transfer run. Empty for a
// blank date or one with a month.
QString PaymentDateProblem(const QString& label, const QString& zahltermin);

// The yearly lease of a parcel: lease per square metre times area, rounded to cents (exactly,
// half away from zero).
Money YearlyLease(Money epacht, Money flaeche);

// What of a yearly lease is paid in `month`. With one payment date (or none) the whole lease.
// With two: RoundCents(lease / 2) in the month of the first date, the rest (lease minus that)
// in the month of the second, the whole lease when both fall in the month, and 0 when neither
// does. The two halves always add up to the lease.
Money LeaseInstalment(Money yearly, const QString& zahltermin1, const QString& zahltermin2, int month);

// One parcel payment due in the month, as the monthly lease list leaves it in the temporary
// table: the lessor's name and bank data, the parcel's payment dates, its club and its
// yearly lease.
struct LeaseDue {
    QString name;
    QString vorname;
    QString kto;
    QString blz;
    QString iban;
    QString bic;
    QString vpnr;
    QString bank;
    QString zahltermin1;
    QString zahltermin2;
    int idVe = 0;
    Money betrag;
    // The lessor's address, for a bank outside the EEA.
    QString strasse, plz, ort;
};

// The rows of the monthly lease list in a table of the temporary database (TEMP).
std::vector<LeaseDue> ReadDueLeases(TADBs& temp, const QString& table = QStringLiteral("TEMP"));

// One transfer per lessor and pair of payment dates: the due rows grouped by name, first
// name, account, bank code, IBAN, BIC, lessor number, bank and both dates, their leases
// summed; ordered by those values.
std::vector<LeaseDue> GroupDueLeases(const std::vector<LeaseDue>& due);

// The account the leases are paid from: the federation's (BLZ1, KTO1, BIC1, IBAN1 of the
// federation row) or the club's. Empty values when there is no such row.
struct LeasePayer {
    QString name;
    QString blz;
    QString kto;
    QString bic;
    QString iban;
};
LeasePayer ReadLeasePayer(db::Database& database, bool federation, int idVe);

struct LeaseTransferRun {
    int month = 0;                  // 1..12
    TransferLevel level = TransferLevel::Club;
    LeasePayer payer;
    QDate today;
    // In the club edition only the parcels of this club are paid.
    std::optional<int> onlyClub;
};

struct LeaseTransferOutcome {
    int written = 0;
    QStringList errors;     // missing bank data, one line per lessor row
    bool cancelled = false; // the user chose to stop: the caller rolls the run back
};

// Answers a refused transfer (its message, then "Abbrechen?"): true stops the whole run.
using AskAbortRun = std::function<bool(const QString& message)>;

// Turns the due lease rows into credit transfers of the transfer list, inside the caller's
// transaction. Per lessor and pair of dates (GroupDueLeases) with a name and a positive
// instalment: missing payer IBAN/BIC adds "Bankdaten Zahlungspflichtiger fehlen", missing
// lessor IBAN/BIC "Bankdaten Verpächter <name> <first name> fehlen", and the row is skipped;
// otherwise one transfer "Pacht " to the lessor (reference: the lessor's name, mandate id:
// the lessor number). A transfer the list refuses is put to `askAbort`.
LeaseTransferOutcome CreateLeaseTransfers(db::Transaction& transaction, const std::vector<LeaseDue>& due,
                                          const LeaseTransferRun& run, const AskAbortRun& askAbort);

// The closing message: "<n> Überweisungen wurden erzeugt", or "Fehler aufgetreten:" with the
// error lines and how many transfers were written.
QString LeaseTransferSummary(const LeaseTransferOutcome& outcome);

namespace LeaseTransferMessages {
inline const QString Create = QStringLiteral("Zugehörige Überweisungen erzeugen?");
inline const QString NoBookkeeping = QStringLiteral("Kann Fibu-Datenbank nicht öffnen");
inline const QString PayerMissing = QStringLiteral("Bankdaten Zahlungspflichtiger fehlen");
inline const QString NothingWritten = QStringLiteral("Es wurden keine Überweisungen erzeugt.");
} // namespace LeaseTransferMessages

} // namespace qel
