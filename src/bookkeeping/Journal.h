#pragma once

#include <QString>

namespace qel {

namespace db { class Transaction; }

// The booking journal corrects texts and deletes bookings; bookings are made by batches,
// payments and the asset register.

// What must be said before a booking is deleted: an asset booking is refused (the register's
// book value would no longer match), a payment booking asks first (its invoice stays paid).
struct BookingDeletion {
    QString refusal;   // not empty: the booking stays, this is shown
    QString question;  // not empty: asked first, "Nein" keeps the booking
};
// `invoiceNumber` is the RENR of the payment's invoice (empty when unknown).
BookingDeletion CheckBookingDeletion(int idHbuch, int idRe, const QString& invoiceNumber);

// Deletes one booking in the caller's transaction; the balances of its accounts follow in the
// same transaction. An asset booking and a booking of a locked year are refused.
void DeleteBooking(db::Transaction& transaction, int idBuch);

// The invoice number of an invoice key from the main database (club or federation invoices).
QString InvoiceNumberOf(db::Transaction& mainTransaction, bool federation, int idRe);

} // namespace qel
