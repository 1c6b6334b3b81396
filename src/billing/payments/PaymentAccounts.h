#pragma once

#include "billing/payments/PaymentPlan.h"

#include <QStringList>

namespace qel {

namespace db { class Database; }

// The accounts of the client's bookkeeping a payment of the invoice books on, checked before
// the payment dialog takes input and again before the split: each line names what is missing
// and where it is set, so that nothing typed is lost to a refusal at the end.
struct PaymentAccountNeeds {
    bool positions = true;   // the accounts of the positions with an amount
    bool fee1 = false;       // the account of reminder fee 1 (KONTO_M1)
    bool fee2 = false;       // the account of reminder fee 2 (KONTO_M2)
    bool moneyAccount = true; // a money account in the chart
};

// Empty when every needed account is in the chart of `year`. A year without any account gives
// one line only (the chart is made as a whole).
QStringList MissingPaymentAccounts(db::Database& books, const PaymentInvoice& invoice, int year,
                                   const PaymentAccountNeeds& needs);

// What the payment dialog shows on opening: the open fees count as booked.
PaymentAccountNeeds AccountsOfOpenInvoice(const PaymentInvoice& invoice);

// The lines as one message for the invoice.
QString MissingAccountsMessage(const QString& renr, const QStringList& lines);

} // namespace qel
