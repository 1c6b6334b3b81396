#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QDialog;

namespace qel {

class Prompter;
class RecordSet;
class TfrTabG;

// The key (`keyField`) of the current row, 0 when the data are closed or hold no row: the row a
// list's form would open on.
qint64 CurrentKey(const RecordSet& set, const QString& keyField);

// How a list shows its modal forms: exec() in the program; a test drives the form instead and
// returns its result. Forms hand it on to the forms they open.
using DialogRunner = std::function<int(QDialog& dialog)>;
int RunDialog(const DialogRunner& runner, QDialog& dialog);

// Shows the form of a list's row: `shown` points at it while it runs (a second one is not
// opened meanwhile). The form's result. A form takes the runner (setDialogRunner) and is
// activated (FormActivate) before it is shown.
template <typename Form>
int ShowRowForm(Form& form, QPointer<Form>& shown, const DialogRunner& runner)
{
    form.setDialogRunner(runner);
    shown = &form;
    form.FormActivate();
    const int result = RunDialog(runner, form);
    shown = nullptr;
    return result;
}

// The steps of the way back where a list differs from the frame's own; an empty step does
// what the frame does.
struct FormReturnSteps {
    // After OK: writes the list's pending changes (the frame's ApplyPendingUpdates). False
    // after the error was shown; nothing is read then.
    std::function<bool()> write;
    // Reads the row again (the frame's RefreshRow; RefreshKeeping when others changed).
    std::function<void(bool othersChanged)> reread;
    // After a cancel: drops what a save in the form could not write (the change log).
    std::function<void()> dropUnwritten;
};

// The way back from the form that edited the row `key` of a list. OK (`accepted`): the list's
// changes are written and the row read again alone (its joined values may have changed), the
// other rows, marks and order stay; when the form wrote other rows of the list too
// (`othersChanged`) the whole list is read again, keeping the marks. Cancel: what a save in the
// form could not write is dropped (and the row read again); otherwise the list goes back to
// the row. A pending edit of the row is dropped first (the form has posted what it keeps). A
// failure is shown once.
//
//     const int result = RunDialog(runner, form);
//     FinishFormReturn(*frTab(), context.prompter(), "ID_XY", id, result == QDialog::Accepted);
void FinishFormReturn(TfrTabG& frame, Prompter& prompter, const QString& keyField, qint64 key, bool accepted,
                      bool othersChanged = false, const FormReturnSteps& steps = {});

// Closes a grid's data as its window or form goes: pending changes are written, and what the
// database refused (its error was shown) is dropped, as it cannot outlive the window.
void CloseDroppingRefused(TfrTabG& frame);

// A new row of a list whose rows a form edits: the key is drawn (`nextKey`), the row appended
// with it in `keyField` and given its defaults (`defaults`, may be empty). A failure drops the
// new row and is shown once. The key, 0 when there is no new row.
qint64 AppendKeyedRow(RecordSet& set, Prompter& prompter, const QString& keyField,
                      const std::function<qint64()>& nextKey, const std::function<void()>& defaults = {});

// A new row of a grid whose rows a modal dialog edits: the row is appended (a failure is shown
// once) and `edit` shows the dialog on it. Nothing while a dialog is open or the data are
// closed.
void AppendAndEdit(RecordSet& set, bool dialogOpen, Prompter& prompter, const std::function<void()>& edit);

} // namespace qel
