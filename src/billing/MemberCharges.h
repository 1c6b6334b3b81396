#pragma once

#include <QList>
#include <QString>

namespace qel {

class TADBs;
namespace db { class Database; class Transaction; }

// What the member form's charges page does to a member's charges (T_MG_SOLL) beyond editing
// one row: deleting the shown open ones, copying a year, releasing invoice numbers, the
// payment preview.

// Deletes exactly the given charges that carry no invoice number; returns how many.
int DeleteOpenMemberCharges(db::Transaction& transaction, const QList<qint64>& idSolls);

// Copies the member's charges of `fromYear` into `toYear` as open charges (no invoice number,
// no position); a cost type (and plot) the member has in `toYear` already is left out. The
// member's newspaper subscription of `fromYear` comes along when `toYear` has none. Returns the
// charges copied.
int CopyMemberChargesToYear(db::Transaction& transaction, qint64 idMg, int fromYear, int toYear);

// Releasing the invoice numbers of charges ("RENR zurücksetzen"): a charge whose invoice (the
// member invoice of that number sent by the member's club) is no longer a draft (open "O" or
// paid "B") keeps its number.
struct ReleaseResult {
    int released = 0;
    QList<qint64> refused;
};
ReleaseResult ReleaseChargeNumbers(db::Transaction& transaction, const QList<qint64>& idSolls);

// "Zahlungsvorschau": the member's charges of the year with a positive amount, copied into the
// temporary table `table` (replacing it) with the columns ID_KA, TEXT, JAHR, DATUM, GRUPPE,
// KONTO, BMENGE, EBETRAG and BETRAG, quantity times unit price rounded to cents. Returns the
// number of rows.
int FillPaymentPreview(db::Database& database, TADBs& temp, qint64 idMg, int year,
                       const QString& table = QStringLiteral("TEMP"));

} // namespace qel
