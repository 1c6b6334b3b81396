#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"

#include <QString>

#include <functional>

class QComboBox;
class QDialog;
class QPlainTextEdit;

namespace qel {

class AppContext;
class FormBinding;
class TfrTabG;

// How the billing windows show their modal dialogs: exec() in the program; a test drives the
// dialog instead and returns its result.
using ModalRunner = std::function<int(QDialog& dialog)>;
int RunModal(const ModalRunner& runner, QDialog& dialog);

// Grids of charges, presets and invoice positions show a unit price with its four decimals
// (",0.0000") and a quantity with two, or more where it has them (",0.00##"); totals keep
// two. Set before the grid opens.
void ShowChargeDecimals(TfrTabG& grid);

// Closes a grid a dialog ends without saving: what it holds unwritten is dropped.
void DropGrid(TfrTabG& frame);

// The account check of cost types and charges: true when the account is an asset or money
// account of the current client's bookkeeping in the business year. When the bookkeeping
// database cannot be opened, or the account is empty, every account passes.
bool IsAccountRefused(AppContext& context, const QString& account);
// The same as a dialog saves the account of its row in `field`: a refused account is told and
// cleared (false); a failure reading its kind is shown (false).
bool AccountTakesCharges(AppContext& context, FormBinding& binding, const QString& field);

// A calculation-kind box bound to a row without a calculation kind shows the list's "NULL = ..."
// item, where the list has one (nothing is written).
void ShowNullCalculationKind(QComboBox& box, const Value& stored);

// The navigator's delete of an invoice grid (the invoice list, the invoices of a member or a
// club): after the navigator's question, the marked invoices (or the current one) are deleted
// each in a transaction of its own, with their positions and the release of their charges. An
// invoice that may not be deleted is refused with its message and the others go on. Returns
// how many were deleted; the caller reloads its grid.
int DeleteInvoicesOf(AppContext& context, InvoiceLevel level, TfrTabG& grid);

// SetKAHelp: the memo shows the help text of the cost type of the level.
void SetKAHelp(const QString& level, int idKa, QPlainTextEdit& memo);

} // namespace qel
