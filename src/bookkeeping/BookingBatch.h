#pragma once

#include "bookkeeping/Bookings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qel {

namespace db { class Database; class Transaction; }

// One row of the booking batch (T_BUCHSTAPEL). A voucher is a row of type "H" and the "U"
// rows of its split that carry the same voucher number.
struct BatchRow {
    int id = 0;          // ID_STAPEL; 0 for a row not saved yet
    int client = 0;      // ID_MD
    int lfd = 0;
    QString beleg;
    QDate datum;
    int jahr = 0;
    QString konto;
    QString geldkonto;
    QString text;
    Money betrag;                 // net when a tax code applies
    std::optional<Money> brutto;  // the gross amount as typed, when typed gross
    QString stcode;
    QString typ = QStringLiteral("H");
    QString bem;

    // What reaches the money account: the gross amount where typed, else BETRAG.
    Money moneyAmount() const { return brutto ? *brutto : betrag; }
};

// How a saved row comes to its voucher number.
struct BatchVoucher {
    enum class Kind {
        AsIs,   // the row's voucher stays as it is (split rows, no voucher, an unchanged one)
        Draw,   // the next free number of the circle, drawn in the saving transaction
        Typed,  // the counter typed: taken when free, the circle moves forward to it
    };
    Kind kind = Kind::AsIs;
    VoucherCircle circle;
    qint64 counter = 0; // Typed only
};

// The highest running number of the batch plus one (1 for an empty batch).
int NextBatchLfd(db::Transaction& transaction);

// Saves a row (insert when `row.id` is 0) in the caller's transaction and gives its voucher
// number by `voucher`: drawn, or taken as typed (TakeVoucher: a number another booking, batch
// row or asset of the year carries, or a payment waiting for its booking (`waiting`), is
// refused, a free one moves its circle). The row's own voucher stays its own, unless its
// counter is past the largest (VoucherRefused, also for a number drawn). Returns the voucher
// the row was saved with; the row's id is set. A row another seat posted or deleted meanwhile
// is refused with BatchRowGone.
QString SaveBatchRow(db::Transaction& transaction, BatchRow& row, const BatchVoucher& voucher, int vornull,
                     const WaitingPaymentVouchers& waiting = {});

// Saves a row as SaveBatchRow does, in a transaction of its own. When another seat holds the
// number circle or the row at that moment, the save runs again from the start for a few
// seconds (RunBookingWork), then VoucherCircleBusy (or the database's conflict) is thrown; a
// refusal for any other reason is thrown at once. Nothing is written then, and `row` is
// updated only when saved.
QString SaveBatchRowInOwnTransaction(db::Database& database, BatchRow& row, const BatchVoucher& voucher, int vornull,
                          const WaitingPaymentVouchers& waiting);

// The row being saved is no longer in the batch: another seat posted or deleted it.
class BatchRowGone : public Error {
public:
    using Error::Error;
};

// Deletes a row; its voucher number goes back to the circle when it was the last drawn and
// nothing else of the year carries it.
void DeleteBatchRow(db::Transaction& transaction, int id);

std::vector<BatchRow> ReadBatch(db::Transaction& transaction);

// The sum of the amounts of the rows of one voucher (gross where typed).
Money BatchVoucherTotal(db::Transaction& transaction, const QString& voucher, int year);

// The movement the batch brings to a money account in a year: income rows add, expense,
// asset and money rows take away (gross where typed).
Money BatchMoneyMovements(db::Transaction& transaction, const QString& moneyAccount, int year);

// The message of the money-account overview.
QString MoneyAccountOverviewText(int year, const QString& moneyAccount, Money balance, Money movements);

struct BatchPostingResult {
    int bookedRows = 0;
    int bookedVouchers = 0;
    QStringList failures;   // one message per voucher that stays in the batch
    QStringList notices;    // what a booking said although it was written (no tax booking possible)
};

// Posts the batch voucher by voucher (a row with the split rows of its voucher): each voucher
// is booked and removed from the batch in one transaction, all its rows or none. A voucher
// that fails stays whole and the walk goes on. A voucher another seat posted meanwhile is
// left alone, so no row is booked twice. `progress` gets the vouchers done and their count.
BatchPostingResult PostBatch(db::Database& database, const BookingEnvironment& environment,
                             const std::function<void(int done, int total)>& progress = {});

} // namespace qel
