/*
 * Prints a list of invoices one after another through one InvoicePrinter, then shows the collected
 * preview and a closing message. printInvoiceBatch connects the printer's two questions, the form
 * choice and the print date, to the application's dialogs and starts the batch. Inside one guarded
 * run it walks the ids in order, loads each sender's and year's invoice defaults once into a local
 * map, and hands each invoice to the federation or club print call. Afterwards it shows and clears
 * the prepared pages, and reports a cancelled form choice, the printer's notes and the debits
 * without a code. printInvoices is the same call with a default InvoiceBatch.
 */
#include "billing/ui/InvoicePrints.h"

#include "billing/InvoiceDefaults.h"
#include "billing/InvoicePrint.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/StatementScope.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Storage.h"
#include "reports/TQELR.h"
#include "reports/ui/TfReformAuswahl.h"

#include <QCoreApplication>

#include <map>
#include <utility>

namespace qel {

// Returns printer.printedCount(). It returns 0 without asking anything when there is no report
// module or the id list is empty.
int printInvoiceBatch(AppContext& context, InvoiceLevel level, const QList<qint64>& ids, const InvoiceBatch& batch,
                      QWidget* parent)
{
    TQELR* reports = context.reports();
    if (!reports || ids.isEmpty())
        return 0;
    // At club level the invoices are printed with Print_VB_Rechnung, and their defaults are keyed
    // by club 0.
    const bool federation = level == InvoiceLevel::Club;
    LetterQuestions questions;
    bool noFormChosen = false;
    // The flag is only ever set, never cleared, so a later successful choice does not hide an
    // earlier cancel from the message after the run.
    questions.chooseForm = [&context, parent, &noFormChosen](int id, const QString& kind) {
        const std::optional<QString> chosen = Choose_Formular(context.pickers(), id, kind, parent);
        noFormChosen = noFormChosen || !chosen;
        return chosen;
    };
    questions.askPrintDate = [&context](QDate& date) { return context.inputDate(QStringLiteral("Druckdatum"), date); };
    InvoicePrinter printer(*reports, context.mainDatabase(), context.settings(), questions);
    // A failing read of OHNEREKOPF is swallowed and leaves letterhead at the printer's initial
    // value.
    try {
        printer.letterhead = context.settings().readBool(QStringLiteral("QEL"), QStringLiteral("OHNEREKOPF"));
    } catch (const Error&) {
    }
    printer.duplex = batch.duplex;
    // In collective mode the batch is told the full count, for example 5 for five ids; otherwise
    // it is told 1.
    printer.startBatch(batch.output, batch.collective ? int(ids.size()) : 1, batch.pdfFolder);

    // An exception inside the loop is reported through the prompter. The progress reset, the
    // preview and the messages below still run.
    runGuarded([&] {
        // Each invoice runs the same reads: prepared once for the batch.
        db::StatementScope statements(context.mainDatabase());
        TQELR::DefinitionReuse definitions(*reports);
        // The print dates are committed a quarter second's invoices at a time, before the pages are shown.
        InvoicePrinter::GroupedWriteBack writeBack(printer);
        QString chosen; // a form chosen during the run holds for its other invoices
        // The defaults of each sender and year, read once: the run changes none of them.
        std::map<std::pair<int, int>, InvoiceDefaults> defaultsOf;
        for (int i = 0; i < ids.size(); ++i) {
            context.setPercent(i + 1, ids.size());
            const qint64 idRe = ids.at(i);
            const InvoiceSender sender = senderOfInvoice(context.mainDatabase(), level, idRe);
            // Example: a club invoice of club 12 for 2024 uses the key {12, 2024}. At federation
            // level every sender shares {0, 2024}, so the defaults are read once per year.
            const std::pair<int, int> key{federation ? 0 : sender.idVe, sender.year};
            auto known = defaultsOf.find(key);
            if (known == defaultsOf.end()) {
                InvoiceDefaults loaded;
                LoadRechnungsVorgaben(context.mainDatabase(), federation, key.first, key.second, loaded,
                                      [&](const QString& message) {
                                          // Pending print dates are committed before the modal
                                          // error shows, so invoices printed so far keep their
                                          // dates whatever follows.
                                          writeBack.commitNow();
                                          context.prompter().error(message);
                                      });
                // The entry is stored even after an error message, so the message comes once per
                // sender and year, not once per invoice.
                known = defaultsOf.emplace(key, std::move(loaded)).first;
            }
            const InvoiceDefaults& defaults = known->second;
            // Without a form in the defaults, the form chosen earlier in this run is passed on. It
            // is empty for the first such invoice.
            QString form = defaults.ReFormular.trimmed().isEmpty() ? chosen : defaults.ReFormular;
            const InvoicePrintResult result = federation ? printer.Print_VB_Rechnung(idRe, form)
                                                         : printer.Print_VE_Rechnung(idRe, sender.idVe, form);
            // Stop ends the loop, but the invoices already printed still reach the preview and the
            // messages.
            if (result == InvoicePrintResult::Stop)
                break;
            // Only a form that did not come from the defaults is carried forward to later
            // invoices.
            if (defaults.ReFormular.trimmed().isEmpty())
                chosen = form;
            // Pending window events run here, so the window repaints and the aborted callback can
            // see a click made during the print.
            QCoreApplication::processEvents();
            if (batch.aborted && batch.aborted())
                break;
        }
    }, context.prompter());
    context.setPercent(0, 0);
    // The preview opens only in preview mode and only when at least one page was prepared.
    if (batch.output == LetterOutput::Preview && !reports->frxReport().preparedPages().isEmpty())
        runGuarded([&] { reports->ShowPreparedReport(); }, context.prompter());
    // The prepared pages are cleared in every case, so the next run starts without leftovers.
    reports->frxReport().preparedPages().clear();
    // A cancelled form choice ends the run: the user is told what it left unprinted.
    if (noFormChosen)
        context.prompter().information(printer.printedCount() == 0
                                           ? QStringLiteral("Es wurde kein Rechnungsformular gewählt: Es wurde nichts gedruckt.")
                                           : QStringLiteral("Es wurde kein Rechnungsformular gewählt: Die übrigen Rechnungen "
                                                            "wurden nicht gedruckt."));
    // An empty text means there is nothing to say about debits. Otherwise it is added below the
    // notes, or shown on its own when there are no notes.
    const QString debits = DebitWithoutCodeText(printer.debitWithoutCodeCount());
    if (!printer.notes().isEmpty())
        context.prompter().warning(QStringLiteral("Beim Rechnungsdruck ist aufgefallen:\n") + printer.notes().join(u'\n')
                                   + (debits.isEmpty() ? QString() : QStringLiteral("\n\n") + debits));
    else if (!debits.isEmpty())
        context.prompter().information(debits);
    return printer.printedCount();
}

void printInvoices(AppContext& context, InvoiceLevel level, const QList<qint64>& ids, QWidget* parent)
{
    printInvoiceBatch(context, level, ids, InvoiceBatch{}, parent);
}

} // namespace qel
