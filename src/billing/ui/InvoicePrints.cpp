#include "billing/ui/InvoicePrints.h"

#include "billing/InvoiceDefaults.h"
#include "billing/InvoicePrint.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/sql/SqlHelpers.h"
#include "reports/TQELR.h"
#include "reports/ui/TfReformAuswahl.h"

namespace qel {

void printInvoices(AppContext& context, InvoiceLevel level, int idVe, const QList<qint64>& ids, QWidget* parent)
{
    TQELR* reports = context.reports();
    if (!reports || ids.isEmpty())
        return;
    const bool federation = level == InvoiceLevel::Club;
    const InvoiceTables& tables = invoiceTables(level);
    LetterQuestions questions;
    questions.chooseForm = [&context, parent](int id, const QString& kind) {
        return Choose_Formular(context.pickers(), id, kind, parent);
    };
    questions.askPrintDate = [&context](QDate& date) { return context.inputDate(QStringLiteral("Druckdatum"), date); };
    InvoicePrinter printer(*reports, context.mainDatabase(), context.settings(), questions);
    try {
        printer.letterhead = context.settings().readBool(QStringLiteral("QEL"), QStringLiteral("OHNEREKOPF"));
    } catch (const Error&) {
    }
    printer.startBatch(LetterOutput::Preview, int(ids.size()));

    runGuarded([&] {
        QString chosen; // a form chosen during the run holds for its other invoices
        for (int i = 0; i < ids.size(); ++i) {
            context.setPercent(i + 1, ids.size());
            const qint64 idRe = ids.at(i);
            const QDate date = GetIBSQLResult(context.mainDatabase(), QStringLiteral("DATUM"),
                                              QStringLiteral("select DATUM from %1 where ID_RE = ?").arg(tables.header), {idRe})
                                   .toDate();
            InvoiceDefaults defaults;
            LoadRechnungsVorgaben(context.mainDatabase(), federation, federation ? 0 : idVe,
                                  date.isValid() ? date.year() : QDate::currentDate().year(), defaults,
                                  [&context](const QString& message) { context.prompter().error(message); });
            QString form = defaults.ReFormular.trimmed().isEmpty() ? chosen : defaults.ReFormular;
            const InvoicePrintResult result = federation ? printer.Print_VB_Rechnung(idRe, form)
                                                         : printer.Print_VE_Rechnung(idRe, idVe, form);
            if (result == InvoicePrintResult::Stop)
                break;
            if (defaults.ReFormular.trimmed().isEmpty())
                chosen = form;
        }
    }, context.prompter());
    context.setPercent(0, 0);
    if (!reports->frxReport().preparedPages().isEmpty())
        runGuarded([&] { reports->ShowPreparedReport(); }, context.prompter());
    if (!printer.notes().isEmpty())
        context.prompter().warning(QStringLiteral("Beim Rechnungsdruck ist aufgefallen:\n") + printer.notes().join(u'\n'));
}

} // namespace qel
