#pragma once

#include "members_plots/MemberQueries.h"

#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/ListWindow.h"
#include "foundation/grid/ui/TfrTabG.h" // the list template below reads the frame

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;

namespace qel {

class AppContext;
class FormBinding;

// Reads the row `key` of the frame again through the select (the joined values a form may have
// changed), instead of the whole list. Errors are shown; false then.
bool ReloadGridRow(TfrTabG& frame, AppContext& context, const QString& keyField, qint64 key, const ListQuery& row);

// A form's save of the host's row it edits: posts it (the form's checks run), writes the
// host's pending changes and puts the row into edit again. The host's row must be the one
// with `key`. False, with the message shown and the input kept, when that failed.
bool SaveFormRow(FormBinding& binding, TfrTabG& host, const QString& keyField, qint64 key);

// After a form closed: the list's way back from a form (FinishFormReturn), the row read again
// with `row`.
void FinishFormRow(TfrTabG& host, AppContext& context, bool accepted, const QString& keyField, qint64 key,
                   const ListQuery& row);

// The form (TfFlurstckMask, TfVerpachtMask) on the row `key` of the frame, and the way back
// (FinishFormRow with `row`). `shown` points at the form while it runs.
template <typename Form>
void EditRowInForm(AppContext& context, TfrTabG& frame, const QString& keyField, qint64 key, const ListQuery& row,
                   QWidget* parent, QPointer<Form>& shown, const DialogRunner& runner)
{
    int result = QDialog::Rejected;
    {
        Form form(context, frame, key, parent);
        result = ShowRowForm(form, shown, runner);
    }
    FinishFormRow(frame, context, result == QDialog::Accepted, keyField, key, row);
}

// The grid's rows (as filtered and ordered) into the temporary table TEMP for a list print; the
// number of rows (0 after a failure, which is shown).
int GridRowsToTemp(AppContext& context, RecordSet& rows);

// A new parcel row of the grid, in the club `idVe` (none when negative), its key drawn; 0 when
// there is none (a failure is shown).
qint64 AppendParcelRow(AppContext& context, RecordSet& rows, int idVe);

// A list of the current club's parcels or lessors (TfFlurstuecke, TfVerpacht) whose rows the
// form `Form` edits: the form on a row with its way back, one at a time, a club change waiting
// for it; the runner tests show it with; the print entries.
template <typename Form>
class ClubRowFormList : public ClubListWindow {
public:
    using ClubListWindow::ClubListWindow;

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    // The form while it is shown (null otherwise).
    Form* mask() const { return m_mask; }
    // The print entries (enabled with the report module).
    QList<QAction*> printActions() const { return m_printActions; }

protected:
    // The key of the row a double click opens the form on; 0 while a form is open or without a row.
    qint64 rowToEdit(const QString& keyField) const
    {
        return m_mask ? 0 : CurrentKey(this->m_frame->CD(), keyField);
    }
    // The form on the row `key` and the way back: the row is read again with `row`.
    void openForm(const QString& keyField, qint64 key, const ListQuery& row)
    {
        this->whileRowFormOpen(
            [&] { EditRowInForm(this->m_context, *this->m_frame, keyField, key, row, this, m_mask, m_runner); });
    }

    QList<QAction*> m_printActions;

private:
    DialogRunner m_runner;
    QPointer<Form> m_mask;
};

// Deletes the lessor of the frame's current row (a lessor grid, key ID_VP) after asking, in the
// database through DeleteLessor: a lessor who still has parcels is refused with the message.
// The grid then forgets the row without writing anything.
void DeleteLessorRow(TfrTabG& frame, AppContext& context);

} // namespace qel
