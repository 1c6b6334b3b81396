#pragma once

#include "foundation/core/Error.h"
#include "foundation/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Transaction; }

// One booking as the program writes it: `betrag` is booked on `konto` against the money
// account `geldkonto`; with a tax code and a client liable to VAT the tax is split off into
// a second booking.
struct BookingRequest {
    QString beleg;        // the voucher number (at most MaxVoucherLength characters)
    QString konto;
    QString text;
    QString geldkonto;
    QString typ = QStringLiteral("H");
    QString steuercode;   // "X": the account's own code; empty: no tax
    QDate datum;
    Money betrag;
    int jahr = 0;
    bool netto = false;   // the amount is net (tax on top) rather than gross (tax inside)
    int relNr = 0;        // the asset number of asset bookings (no tax booking then), else 0
    int idRe = 0;         // the invoice a payment belongs to, else 0
    QString bem;
    // When set and `beleg` is empty, the number is drawn from this circle inside the booking,
    // so that a failed booking gives it back.
    std::optional<QString> drawFrom;
};

// What a booking needs beyond its own values.
struct BookingEnvironment {
    int client = 0;                 // the client whose year lock counts
    bool vatLiable = false;         // vUST_on
    QString inputTaxAccount;        // FKVST: tax of expense and asset accounts
    QString outputTaxAccount;       // FKUST: tax of income accounts
    int vornull = 4;
    // The rate of a tax code on a date in percent; nothing for an unknown code.
    std::function<std::optional<Money>(const QString& code, const QDate& date)> taxRate;
};

struct BookingResult {
    int id = 0;          // the key of the booking written last (the tax booking when there is one)
    int mainId = 0;      // the key of the main booking
    int taxId = 0;       // the key of the tax booking, 0 without one
    QString voucher;     // the voucher number written
    Money amount;        // the main booking's amount
    Money tax;           // the tax booking's amount
    // What the user is told although the booking was written (no tax booking possible).
    QStringList notices;
};

// A booking that was not written; the message is the one the user sees.
class BookingRefused : public Error {
public:
    using Error::Error;
};

// Gross entry: the net part rounded to cents once, the tax the rest, so both add up to the
// typed amount.
struct TaxSplit {
    Money net;
    Money tax;
};
TaxSplit SplitGross(Money gross, Money percent);
// Net entry: the tax on top, rounded to cents.
Money TaxOnNet(Money net, Money percent);

// Writes one booking and its tax booking in the caller's transaction, under a savepoint: a
// failure takes back this booking, its tax booking, their balance changes and a number drawn
// for it, and leaves the caller's earlier work in the transaction as it was.
//
// Refused (BookingRefused, nothing written), in this order: an empty account, an account or
// money account missing in the year, a date outside the year, a locked year; a number drawn
// past the largest counter (the message of a typed one); a failing write ("Buchung: …
// fehlgeschlagen!"). A row another seat holds at this moment is passed on as the database's
// conflict, a circle it holds as VoucherCircleBusy (a caller retries its whole transaction).
BookingResult Buche(db::Transaction& transaction, const BookingRequest& request, const BookingEnvironment& environment);

// Throws BookingRefused with the lock message when the client's year is closed.
void RefuseLockedYear(db::Transaction& transaction, int client, int year);

// Is `error` a row or number circle another seat holds or changed at this moment (the work may
// be retried)?
bool IsBookingConflict(const std::exception& error);

} // namespace qel
