#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/LetterParts.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace qel {

class AppContext;

// How a batch of invoices goes out.
struct InvoiceBatch {
    LetterOutput output = LetterOutput::Preview;
    QString pdfFolder;                // mode File: the folder of the PDF files
    bool duplex = false;              // each invoice on a new sheet
    // Preview from three invoices on: one "Sammelreport" (false: the single print).
    bool collective = true;
    // Asked after each invoice (pending window events have run): true ends the run there.
    std::function<bool()> aborted;
};

// Prints invoices in the order given: the invoice settings of each invoice's sender and year
// (the sender's invoice form; without one the form chooser asks once per run), the print date
// asked once, the printer asked for the first invoice only; afterwards the collected preview
// and one message naming what was left out. A cancelled form choice, print date or printer
// dialog ends the run there; a cancelled form choice says what it left unprinted. Returns the number of invoices printed or filed. Nothing happens
// without the report module.
int printInvoiceBatch(AppContext& context, InvoiceLevel level, const QList<qint64>& ids, const InvoiceBatch& batch,
                      QWidget* parent);

// The same in preview mode (the invoice pages of the member and club forms).
void printInvoices(AppContext& context, InvoiceLevel level, const QList<qint64>& ids, QWidget* parent);

} // namespace qel
