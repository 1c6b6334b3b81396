#pragma once

#include "billing/InvoiceLevel.h"

#include <QList>

class QWidget;

namespace qel {

class AppContext;

// Prints invoices of one sender into one preview, in the order given: the invoice settings of
// each invoice's year (the sender's invoice form; without one the form chooser asks once per
// run), the print date asked once, and afterwards the preview and one message naming what
// was left out. `idVe` is the sending club (member invoices); federation invoices ignore it.
// Nothing happens without the report module.
void printInvoices(AppContext& context, InvoiceLevel level, int idVe, const QList<qint64>& ids, QWidget* parent);

} // namespace qel
