#pragma once

#include "members_plots/MemberQueries.h"

#include "foundation/grid/ui/FormRoundTrip.h"

#include <QDialog>
#include <QString>

namespace qel {

class AppContext;
class FormBinding;
class TfrTabG;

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

// Deletes the lessor of the frame's current row (a lessor grid, key ID_VP) after asking, in the
// database through DeleteLessor: a lessor who still has parcels is refused with the message.
// The grid then forgets the row without writing anything.
void DeleteLessorRow(TfrTabG& frame, AppContext& context);

} // namespace qel
