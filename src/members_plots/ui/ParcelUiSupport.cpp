#include "members_plots/ui/ParcelUiSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"

#include <QDialog>

namespace qel {

int RunDialog(const DialogRunner& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec();
}

bool ReloadGridRow(TfrTabG& frame, AppContext& context, const QString& keyField, qint64 key, const ListQuery& row)
{
    RecordSet& set = frame.CD();
    if (!set.isOpen() || !set.locate(keyField, key))
        return false;
    try {
        return ReloadRowFromQuery(set, set.currentId(), context.mainDatabase(), row.sql, row.params);
    } catch (const Error& e) {
        context.prompter().error(e.message());
        return false;
    }
}

bool SaveFormRow(FormBinding& binding, TfrTabG& host, const QString& keyField, qint64 key)
{
    RecordSet& set = host.CD();
    if (!set.isOpen())
        return false;
    if (set.currentId() == 0 || set.value(keyField).toInt64() != key) {
        // Only a row at rest can move; the form's row is never left unsaved behind.
        if (set.isEditing() || !set.locate(keyField, key))
            return false;
    }
    if (set.isEditing() && !binding.post()) {
        if (!set.isEditing())
            binding.edit();  // posted, but not written: the change waits in the log
        return false;
    }
    const bool written = host.ApplyPendingUpdates();
    binding.edit();
    return written;
}

void FinishFormRow(TfrTabG& host, AppContext& context, bool accepted, const QString& keyField, qint64 key,
                   const ListQuery& row)
{
    RecordSet& set = host.CD();
    if (!set.isOpen())
        return;
    if (!accepted) {
        if (set.isEditing())
            set.cancel();
        set.locate(keyField, key);
        return;
    }
    if (!host.ApplyPendingUpdates())
        return;
    ReloadGridRow(host, context, keyField, key, row);
}

} // namespace qel
