/*
 * Keeps a conditions grid working below an insurance-heads grid for a given owner and year. Rows
 * of the conditions grid are created and edited only through the TfLVBedMask dialog; a new row
 * needs a current head and first writes the heads' pending changes. It is owned by the conditions
 * grid as its QObject parent.
 */
#include "federation_clubs/ui/InsuranceConditions.h"

#include "billing/ui/TfLVBedMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"

#include <QAction>

namespace qel {

// Parenting to the conditions grid ties this object's lifetime to that grid, which it holds by
// reference.
InsuranceConditions::InsuranceConditions(AppContext& context, TfrTabG& heads, TfrTabG& conditions, QString ownerField,
                                         std::function<int()> owner, std::function<int()> year, QWidget* dialogParent)
    : QObject(&conditions), m_context(context), m_heads(heads), m_conditions(conditions),
      m_ownerField(std::move(ownerField)), m_owner(std::move(owner)), m_year(std::move(year)),
      m_dialogParent(dialogParent)
{
    m_conditions.Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_conditions.takeNavigatorAction(QStringLiteral("insert"), this, [this] { newConditions(); });
    m_conditions.setEditedByForm([this] { editConditions(); });
}

int InsuranceConditions::currentInsurance() const
{
    const RecordSet& heads = m_heads.CD();
    // A closed heads grid or one without a current row both give 0, the value the callers treat as
    // no insurance.
    if (!heads.isOpen() || heads.currentRow() < 0)
        return 0;
    return heads.value(QStringLiteral("ID_VER")).toInt();
}

int InsuranceConditions::requireInsurance() const
{
    const int idVer = currentInsurance();
    if (idVer == 0)
        m_context.prompter().error(QStringLiteral("Bitte geben Sie erst oben die Kopfdaten ein"));
    return idVer;
}

void InsuranceConditions::newConditions()
{
    RecordSet& set = m_conditions.CD();
    if (!set.isOpen())
        return;
    const int idVer = requireInsurance();
    // The heads are written first, so the new conditions refer to a stored insurance; a failing
    // write stops here.
    if (idVer == 0 || !m_heads.ApplyPendingUpdates())
        return;
    // Appending and filling run guarded, and a failure among them skips the dialog.
    if (!runGuarded(
            [&] {
                set.append();
                set.setValue(QStringLiteral("ID_VER"), idVer);
                set.setValue(QStringLiteral("JAHR"), m_year());
                set.setValue(m_ownerField, m_owner());
                // The extra defaults run last, after ID_VER, JAHR and the owner column are set.
                if (newRowDefaults)
                    newRowDefaults(set);
            },
            m_context.prompter()))
        return;
    editConditions();
}

void InsuranceConditions::editConditions()
{
    RecordSet& set = m_conditions.CD();
    // The flag blocks a second dialog from a double click while one is open; runRowDialog gets it
    // to set and clear.
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfLVBedMask dialog(m_context, set, m_dialogParent);
            dialog.FormActivate();
            return dialogRunner ? dialogRunner(dialog) : dialog.exec();
        }))
        return;
    // The grid is written only when runRowDialog reports success.
    m_conditions.ApplyPendingUpdates();
}

void InsuranceConditions::showNewInsurance(int idVer)
{
    m_heads.RefreshKeeping(QStringLiteral("ID_VER"), idVer);
    RecordSet& heads = m_heads.CD();
    // The heads go into edit only when RefreshKeeping left a current row.
    if (heads.currentRow() >= 0)
        runGuarded([&] { heads.edit(); }, m_context.prompter());
}

} // namespace qel
