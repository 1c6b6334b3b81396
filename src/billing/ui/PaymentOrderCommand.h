#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/PaymentOrders.h"

#include <QList>

namespace qel {

class AppContext;

// "Überweisungen für selektierte Rechnungen erzeugen ...": with SEPA off the user is asked to
// switch it on; the bookkeeping must be reachable and the sender's data readable; then one row
// of the transfer list per marked invoice (in marking order) and the closing message. Returns
// how many rows were written.
int RunPaymentOrders(AppContext& context, InvoiceLevel level, const QList<qint64>& invoices, PaymentOrderMode mode);

} // namespace qel
