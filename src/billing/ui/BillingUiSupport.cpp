#include "billing/ui/BillingUiSupport.h"

#include "billing/ChargeRowChecks.h"
#include "billing/CostTypeHelp.h"
#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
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

void ShowNullCalculationKind(QComboBox& box, const Value& stored)
{
    if (!stored.isEmpty() || box.count() == 0 || box.itemData(0).isValid())
        return;
    const QSignalBlocker block(&box);
    box.setCurrentIndex(0);
}

void SetKAHelp(const QString& level, int idKa, QPlainTextEdit& memo)
{
    memo.setPlainText(CostTypeHelpLines(level, idKa).join(QLatin1Char('\n')));
}

} // namespace qel
