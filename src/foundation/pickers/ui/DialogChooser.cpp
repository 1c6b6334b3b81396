/*
 * Implements the Chooser contract with the select dialog. choose() prepares a fresh dialog for
 * each request, binds the select's values through OpenIBBound, restores the window position and
 * lets the runner show the dialog. The marked rows are taken from the dialog only when it closed
 * with OK.
 */
#include "foundation/pickers/ui/DialogChooser.h"

#include "foundation/data/UserValues.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/pickers/ui/TfrmSelect_Form_IB.h"

namespace qel {

bool ModalChooserRunner::run(TfrmSelect_Form_IB& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

DialogChooser::DialogChooser(GridLayoutStore* store, QWidget* parent, std::unique_ptr<ChooserRunner> runner)
    : m_store(store), m_parent(parent), m_runner(runner ? std::move(runner) : std::make_unique<ModalChooserRunner>())
{
}

DialogChooser::~DialogChooser() = default;

bool DialogChooser::choose(db::Database& database, const QString& user, const PickRequest& request, PickedRows& rows)
{
    // Emptied first so that a cancel, or an error in the select, hands back no rows.
    rows.clear();
    TfrmSelect_Form_IB dialog(m_parent);
    if (request.multiselect) {
        dialog.pre_selection = request.preSelection;
        dialog.id_feld = request.idField;
        dialog.multiselect = true;
    }
    dialog.frTab()->setColors(sharedGridColors());
    dialog.frTab()->setLayoutStore(m_store);
    OpenIBBound(*dialog.frTab(), request.sql, request.params, QString(), request.moduleName, user, database);
    ReadFormKoord(database, request.formKey, user, dialog);
    dialog.setFeldList(request.fieldList.join(QLatin1Char(';')));

    const bool chosen = m_runner->run(dialog);

    // Stored before the early return, so a cancelled dialog also keeps its moved position.
    WriteFormKoord(database, request.formKey, user, dialog);
    if (!chosen)
        return false;
    rows = dialog.auswahl();
    return true;
}

} // namespace qel
