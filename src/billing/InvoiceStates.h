#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Money.h"

#include <QString>

#include <optional>

namespace qel {

namespace db { class Transaction; }

// The state changes the invoice list and the invoice forms offer.
enum class InvoiceStateChange {
    Cancel,             // "Storniert aktuelle Rechnung": S
    Uncancel,           // "Setzt Stornierung ... zurück": E when never printed, else O; then the totals rule
    ToDraft,            // "Status ... auf "E" setzen, Druckdatum löschen"
    ToReset,            // "Status ... auf "Z" setzen, Sollstellung zurücksetzen": releases the charges
    PaidWithoutBooking, // "Aktuelle Rechnung auf "Bezahlt" setzen (inkl.aller Positionen)"
};

// What the checks of a state change read of a header.
struct InvoiceHeaderState {
    QString status;   // E, O, B, S, Z
    Money summe;
    Money osumme;
    bool printed = false; // DRUCKDATUM set
    // Something paid on a position or a reminder fee: open = total does not say "nothing paid"
    // when a payment equals a fee charged since.
    bool paid = false;
};

// The one table of allowed changes: the refusal (German, as shown) when `change` is not allowed
// from `header`, std::nullopt when it is.
//   Cancel             from every state but S (cancelling twice changes nothing)
//   Uncancel           only from S (and, in changeInvoiceState, only while every charge of its
//                      positions still carries its number)
//   ToDraft            from E, or from O while nothing is paid (OSUMME = SUMME); never from B,
//                      S, Z or a partly paid invoice
//   ToReset            only from E with OSUMME = SUMME (no payment, no reminder fee)
//   PaidWithoutBooking only from O
std::optional<QString> invoiceStateRefusal(InvoiceStateChange change, const InvoiceHeaderState& header);

// Whether charges may still be added to an invoice in this state: a draft, an open or a paid
// one (E, O, B). A cancelled (S) or reset (Z) invoice is dead and takes none.
bool InvoiceTakesCharges(const QString& status);

// Runs one change of one invoice in the caller's transaction: reads the header locked against
// other seats, checks the table (throws qel::Error with the refusal), writes the state and what
// belongs to it (ToDraft: print date cleared; ToReset: every charge still carrying this
// invoice's number released; Uncancel and PaidWithoutBooking: the totals recomputed). Uncancel
// is refused for an invoice one of whose charges is open again or billed on another invoice
// (it was reset before it was cancelled): it would bill that charge twice. Returns the new state.
QString changeInvoiceState(db::Transaction& transaction, InvoiceLevel level, qint64 idRe, InvoiceStateChange change);

// Reads the state-relevant columns of a header (qel::Error when there is no such invoice).
InvoiceHeaderState readInvoiceHeaderState(db::Transaction& transaction, InvoiceLevel level, qint64 idRe,
                                          bool lock = false);

} // namespace qel
