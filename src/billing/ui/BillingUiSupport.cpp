/*
 * Holds helpers the billing windows share: modal dialogs run through an optional runner, the
 * number formats of charge grids, closing a grid without writing, the bookkeeping account check
 * with its message, a display default for calculation-kind boxes, cost-type help, and the batch
 * delete of invoices from a grid. The account check reads the account kind from the client's
 * bookkeeping in the business year. Deleting runs one main-database transaction per invoice.
 */
#include "billing/ui/BillingUiSupport.h"

#include "billing/ChargeRowChecks.h"
#include "billing/CostTypeHelp.h"
#include "billing/InvoiceRelease.h"
#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>

namespace qel {

int RunModal(const ModalRunner& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec();
}

void ShowChargeDecimals(TfrTabG& grid)
{
    grid.setFieldFormat(QStringLiteral("EBETRAG"), QStringLiteral(",0.0000"));
    grid.setFieldFormat(QStringLiteral("BMENGE"), QStringLiteral(",0.00##"));
}

void DropGrid(TfrTabG& frame)
{
    if (!frame.CD().isOpen())
        return;
    // The row being edited is cancelled first, then every cached change, so closing the dataset
    // writes nothing.
    if (frame.CD().isEditing())
        frame.CD().cancel();
    frame.CD().cancelUpdates();
    frame.CloseDataset();
}

bool IsAccountRefused(AppContext& context, const QString& account)
{
    if (account.trimmed().isEmpty() || !context.connectBookkeeping() || !context.bookkeeping())
        return false;
    return IsRefusedAccountKind(context.bookkeeping()->GetKontoArt(account.trimmed(), context.businessYear()));
}

bool AccountTakesCharges(AppContext& context, FormBinding& binding, const QString& field)
{
    const QString account = binding.value(field).toString().trimmed();
    bool refused = false;
    // A failure reading the account kind is shown by runGuarded and counts as not taking charges,
    // just as a refused account does.
    if (!runGuarded([&] { refused = IsAccountRefused(context, account); }, context.prompter()))
        return false;
    if (refused) {
        context.prompter().error(ChargeMessages::AccountRefused);
        binding.setValue(field, Value());
        return false;
    }
    return true;
}

void ShowNullCalculationKind(QComboBox& box, const Value& stored)
{
    // Only a row without a stored kind gets the first item, and only when that item carries no
    // data (the "NULL = ..." entry). Signals are blocked so the box's change reaches no binding.
    if (!stored.isEmpty() || box.count() == 0 || box.itemData(0).isValid())
        return;
    const QSignalBlocker block(&box);
    box.setCurrentIndex(0);
}

void SetKAHelp(const QString& level, int idKa, QPlainTextEdit& memo)
{
    memo.setPlainText(CostTypeHelpLines(level, idKa).join(QLatin1Char('\n')));
}

int DeleteInvoicesOf(AppContext& context, InvoiceLevel level, TfrTabG& grid)
{
    RecordSet& set = grid.CD();
    if (!set.isOpen() || set.rowCount() == 0)
        return 0;
    Prompter& prompter = context.prompter();
    const QString key = QStringLiteral("ID_RE");
    QList<qint64> invoices = grid.markedKeys(key);
    if (invoices.isEmpty()) {
        // With nothing marked, the current row is asked about alone; a row not yet written (id 0)
        // deletes nothing.
        if (set.currentId() == 0 || !prompter.confirm(QStringLiteral("Datensatz löschen?"), {}, true))
            return 0;
        invoices << set.value(key).toInt64();
    } else if (!prompter.confirm(QStringLiteral("Alle markierten Zeilen löschen ?"), {}, true)) {
        return 0;
    }
    // Pending grid edits are written before any invoice is deleted; when writing them fails
    // nothing is deleted.
    if (!grid.ApplyPendingUpdates())
        return 0;
    int deleted = 0;
    // Each invoice has its own transaction, so a refused one is reported and skipped while the
    // rest go on. Keys of zero or less are skipped, and the count holds only committed deletes.
    for (qint64 idRe : invoices)
        if (idRe > 0
            && UnitOfWork::runReported(context.mainDatabase(),
                                       [&](db::Transaction& t) { DeleteInvoice(t, level, idRe); }, prompter))
            ++deleted;
    return deleted;
}

} // namespace qel
