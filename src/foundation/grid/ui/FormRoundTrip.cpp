/*
 * Implements the helpers a list uses around the form that edits one of its rows: reading the
 * current key, running a dialog through an optional test runner, the way back once the form
 * closes, closing the grid's data, and appending a new row. The way back and the appends route
 * their failures through runGuarded or reportFailure with the prompter, so each failure is shown
 * once and the helper returns instead of throwing.
 */
#include "foundation/grid/ui/FormRoundTrip.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QDialog>

namespace qel {

qint64 CurrentKey(const RecordSet& set, const QString& keyField)
{
    // A row whose currentId() is 0 counts as no row, so it also yields key 0.
    return set.isOpen() && set.currentId() != 0 ? set.value(keyField).toInt64() : 0;
}

int RunDialog(const DialogRunner& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec();
}

void FinishFormReturn(TfrTabG& frame, Prompter& prompter, const QString& keyField, qint64 key, bool accepted,
                      bool othersChanged, const FormReturnSteps& steps)
{
    RecordSet& set = frame.CD();
    if (!set.isOpen())
        return;
    // The pending edit is cancelled before anything is written, so neither ApplyPendingUpdates nor
    // a custom write step posts it.
    if (set.isEditing())
        set.cancel();
    const auto reread = [&] {
        if (steps.reread)
            steps.reread(othersChanged);
        else if (othersChanged)
            frame.RefreshKeeping(keyField, key);
        else
            frame.RefreshRow(keyField, key);
    };
    runGuarded(
        [&] {
            if (accepted) {
                // A false result from the write skips the re-read, leaving the list as it was when
                // the error was shown.
                if (steps.write ? steps.write() : frame.ApplyPendingUpdates())
                    reread();
            } else if (set.hasChanges() || othersChanged) {
                if (steps.dropUnwritten)
                    steps.dropUnwritten();
                else
                    set.cancelUpdates();
                reread();
            } else {
                // Nothing changed on either side: no re-read, only a move back to the row `key`.
                set.locate(keyField, key);
            }
        },
        prompter);
}

void CloseDroppingRefused(TfrTabG& frame)
{
    // A refused write leaves the data open; the change log is dropped and the close is tried once
    // more, without checking that second result.
    if (!frame.CloseDataset()) {
        frame.CD().cancelUpdates();
        frame.CloseDataset();
    }
}

qint64 AppendKeyedRow(RecordSet& set, Prompter& prompter, const QString& keyField,
                      const std::function<qint64()>& nextKey, const std::function<void()>& defaults)
{
    try {
        const qint64 key = nextKey();
        set.append();
        set.setValue(keyField, key);
        if (defaults)
            defaults();
        return key;
    } catch (const std::exception& failure) {
        // Editing is true only once append() has run, so a failure inside nextKey() leaves nothing
        // to cancel.
        if (set.isEditing())
            set.cancel();
        reportFailure(failure, prompter);
        return 0;
    }
}

void AppendAndEdit(RecordSet& set, bool dialogOpen, Prompter& prompter, const std::function<void()>& edit)
{
    if (dialogOpen || !set.isOpen())
        return;
    if (runGuarded([&] { set.append(); }, prompter))
        edit();
}

} // namespace qel
