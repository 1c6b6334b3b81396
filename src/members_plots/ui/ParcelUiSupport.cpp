/*
 * Helpers shared by the parcel and lessor lists for their grids. They cover reading one row again
 * through its select, saving and finishing a row form, copying the grid into the temporary table
 * TEMP for a print, appending a parcel row with a drawn key, and deleting a lessor. Each helper
 * works on the frame's dataset (CD()) and reports failures through the context's prompter instead
 * of passing them on. SaveFormRow is used on each save while a form is open, and FinishFormRow
 * once after it closes, with ReloadGridRow as its reread step.
 */
#include "members_plots/ui/ParcelUiSupport.h"

#include "members_plots/LandParcels.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/tempdb/TempDatabase.h"


namespace qel {

bool ReloadGridRow(TfrTabG& frame, AppContext& context, const QString& keyField, qint64 key, const ListQuery& row)
{
    RecordSet& set = frame.CD();
    // The key has to be located first so that the reload below replaces the current row; a closed
    // set or an unknown key returns false without querying the database.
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
    // A currentId of 0 means there is no current row. When the current row holds another key, the
    // set is moved to `key` only if nothing is in edit.
    if (set.currentId() == 0 || set.value(keyField).toInt64() != key) {
        // Only a row at rest can move; the form's row is never left unsaved behind.
        if (set.isEditing() || !set.locate(keyField, key))
            return false;
    }
    // If post() fails and the set is still in edit, the form's checks refused the row, and the
    // input stays as typed.
    if (set.isEditing() && !binding.post()) {
        if (!set.isEditing())
            binding.edit();  // posted, but not written: the change waits in the log
        return false;
    }
    // edit() follows even when writing failed, so the form stays on the same row in edit.
    const bool written = host.ApplyPendingUpdates();
    binding.edit();
    return written;
}

void FinishFormRow(TfrTabG& host, AppContext& context, bool accepted, const QString& keyField, qint64 key,
                   const ListQuery& row)
{
    FormReturnSteps steps;
    steps.reread = [&](bool) { ReloadGridRow(host, context, keyField, key, row); };
    FinishFormReturn(host, context.prompter(), keyField, key, accepted, false, steps);
}

int GridRowsToTemp(AppContext& context, RecordSet& rows)
{
    try {
        // A false result from the copy counts as no rows, just as an exception does, so a caller
        // can treat 0 as "nothing to print".
        if (!context.tempTables().CopyCDSToAbs(rows, QStringLiteral("TEMP")))
            return 0;
        return rows.rowCount();
    } catch (const std::exception& e) {
        reportFailure(e, context.prompter());
        return 0;
    }
}

qint64 AppendParcelRow(AppContext& context, RecordSet& rows, int idVe)
{
    return AppendKeyedRow(rows, context.prompter(), QStringLiteral("ID_FL"),
                          [&context] { return NextParcelId(context.mainDatabase()); }, [&] {
                              // A negative idVe leaves ID_VE as the new row starts.
                              if (idVe >= 0)
                                  rows.setValue(QStringLiteral("ID_VE"), idVe);
                          });
}

void DeleteLessorRow(TfrTabG& frame, AppContext& context)
{
    const QString keyField = QStringLiteral("ID_VP");
    RecordSet& set = frame.CD();
    if (!set.isOpen() || set.currentId() == 0)
        return;
    // An inserted row that was never written has no database row, so cancelling it is the whole
    // delete.
    if (set.isEditing() && set.state() == RecordSet::State::Insert) {
        set.cancel();
        return;
    }
    // Pending changes are written before the key is read and the parcels are counted; when writing
    // fails, nothing is deleted.
    if (!frame.ApplyPendingUpdates())
        return;
    const qint64 id = set.value(keyField).toInt64();
    try {
        // For example, a lessor with 3 parcels gets the message for 3 and is kept.
        const int parcels = LessorParcelCount(context.mainDatabase(), id);
        if (parcels > 0) {
            context.prompter().error(LessorHasParcelsMessage(parcels));
            return;
        }
    } catch (const Error& e) {
        context.prompter().error(e.message());
        return;
    }
    // The question shows the lessor as "NAME, VORNAME".
    const QString name = (set.value(QStringLiteral("NAME")).toString() + QStringLiteral(", ")
                          + set.value(QStringLiteral("VORNAME")).toString());
    if (context.prompter().askYesNo(QStringLiteral("Verpächter %1 löschen?").arg(name), {}, true)
        != Prompter::Answer::Yes)
        return;
    // A failed delete has already been reported by runReported and leaves the grid row in place.
    if (!UnitOfWork::runReported(context.mainDatabase(), [&](db::Transaction& t) { DeleteLessor(t, id); },
                                 context.prompter()))
        return;
    // The row is gone in the database; the grid forgets it without writing anything.
    if (set.locate(keyField, id)) {
        set.deleteRow();
        // Merging takes the deletion out of the change log, so a later ApplyPendingUpdates sends
        // nothing for this row.
        set.mergeChangeLog();
    }
}

} // namespace qel
