#pragma once

#include "members_plots/MemberQueries.h"

#include <QString>

#include <functional>

class QDialog;

namespace qel {

class AppContext;
class FormBinding;
class TfrTabG;

// How the land-parcel and lessor windows show their modal forms: exec() in the program; a
// test drives the form instead and returns its result. Forms hand it on to the forms they open.
using DialogRunner = std::function<int(QDialog& dialog)>;
int RunDialog(const DialogRunner& runner, QDialog& dialog);

// Opens a grid frame on a select with parameters: `query` gives the select at every opening
// (so a refresh follows the current club), `table` the base table changes go to (empty: the
// grid only shows), `layoutKey` the user's column layout. Columns of joined tables are read-only.
void OpenListGrid(TfrTabG& frame, AppContext& context, std::function<ListQuery()> query, const QString& table,
                  const QString& layoutKey);

// Reads the row `key` of the frame again through the select (the joined values a form may have
// changed), instead of the whole list. Errors are shown; false then.
bool ReloadGridRow(TfrTabG& frame, AppContext& context, const QString& keyField, qint64 key, const ListQuery& row);

// A form's save of the host's row it edits: posts it (the form's checks run), writes the
// host's pending changes and puts the row into edit again. The host's row must be the one
// with `key`. False, with the message shown and the input kept, when that failed.
bool SaveFormRow(FormBinding& binding, TfrTabG& host, const QString& keyField, qint64 key);

// After a form closed: with OK the row is written (ApplyPendingUpdates) and read again with
// `row`; otherwise a pending edit (a new row: the row) is dropped. The list stays on `key`.
void FinishFormRow(TfrTabG& host, AppContext& context, bool accepted, const QString& keyField, qint64 key,
                   const ListQuery& row);

} // namespace qel
