/*
 * Builds the parcel list. A grid frame is opened with ParcelListQuery for the current club
 * (pID_VE) or for all clubs, and its current ID_FL is kept in AppState::pID_FL. The navigator's
 * insert and a double click both open TfFlurstckMask through ClubRowFormList::openForm, with
 * ParcelListRowQuery for the row's key. Deletions pass through ParcelDeletionBlocker. The print
 * menu calls the report functions, and its entries are disabled when no report module is present.
 */
#include "members_plots/ui/TfFlurstuecke.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/LandParcels.h"
#include "members_plots/ui/TfFlurstckMask.h"

#include "reports/ParcelLists.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/tempdb/TempDatabase.h"

#include <QAction>
#include <QToolButton>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("FLURSTUECKE_Z");
const QString F_ID_FL = QStringLiteral("ID_FL");

} // namespace

TfFlurstuecke::TfFlurstuecke(AppContext& context, QWidget* parent)
    : ClubRowFormList(context, QStringLiteral("Flurstücke"), QStringLiteral("fFlurstuecke"), FormKey, parent)
{
    buildUi();
    // The lambda reads pID_VE and showsAll() each time the query is built, so a reopen follows the
    // current club and the all-clubs choice.
    OpenBoundGrid(*m_frame, m_context, [this] { return ParcelListQuery(m_context.state().pID_VE, showsAll()); },
                  QStringLiteral("T_FLURST"), QStringLiteral("FLURSTUECKE"));
    keepCurrentKey(F_ID_FL, &AppState::pID_FL);
    // A parcel that plots, lease periods or charges still point at is not deleted.
    GuardDeletions(m_frame->CD(), m_context.mainDatabase(), F_ID_FL, ParcelDeletionBlocker);
    placeAndScale();
}

void TfFlurstuecke::buildUi()
{
    addShowAll(QStringLiteral("Flurstücke aller Vereine anzeigen"));

    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewParcel(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });

    // The lists are prints of the report module; they are offered once it is there. The list
    // of parcels prints the grid's rows ("FLURSTUECKE" over TEMP).
    m_printActions << m_frame->AddPrintMenuItem(QStringLiteral("Liste der Flurstücke "), QString(), [this] {
        // With the grid's dataset closed, this entry prints nothing.
        if (m_frame->CD().isOpen())
            m_context.printRows(m_frame->CD(), QStringLiteral("FLURSTUECKE"));
    });
    auto print = [this](const QString& caption, std::function<void(TQELR&)> list) {
        m_printActions << m_frame->AddPrintMenuItem(caption, QString(), [this, list] {
            // reports() is checked again on each click, because the enabled state below is set
            // only once. Errors raised while printing go to runGuarded with the prompter.
            if (TQELR* reports = m_context.reports())
                runGuarded([&] { list(*reports); }, m_context.prompter());
        });
    };
    // The classes of the class picker; a cancelled picker lists all classes.
    const ClassChooser classes = [this]() -> std::optional<QStringList> {
        TDM_QEL_SEL* pickers = m_context.pickers();
        QString chosen;
        // Without a picker module, or when GET_KLASSEN returns non-zero, this gives std::nullopt.
        // Otherwise the comma list is split, skipping empty parts: "A,,B" gives {"A", "B"}.
        if (!pickers || pickers->GET_KLASSEN(chosen) != 0)
            return std::nullopt;
        return chosen.split(u',', Qt::SkipEmptyParts);
    };
    print(QStringLiteral("Flurstücke pro Verein"), [](TQELR& r) { Print_Flurst_pro_Verein(r); });
    print(QStringLiteral("Flurstücke nach Klasse ... als Summe"),
          [classes](TQELR& r) { Print_Flurst_pro_Klasse(r, QStringLiteral("A"), classes); });
    print(QStringLiteral("Flurstücke nach Klasse ... einzelne Flurst."),
          [classes](TQELR& r) { Print_Flurst_pro_Klasse(r, QStringLiteral("1"), classes); });
    // The enabled state reflects reports() when the menu is built; nothing here updates it later.
    for (QAction* action : std::as_const(m_printActions))
        action->setEnabled(m_context.reports() != nullptr);
}

int TfFlurstuecke::ParcelListToTemp()
{
    return GridRowsToTemp(m_context, m_frame->CD());
}

void TfFlurstuecke::NewParcel()
{
    // Nothing happens while a parcel form is open or the grid's dataset is closed.
    if (mask() || !m_frame->CD().isOpen())
        return;
    // A parcel made here belongs to the current club, when one is chosen.
    if (const qint64 id = AppendParcelRow(m_context, m_frame->CD(), m_context.state().pID_VE))
        openForm(id);
}

void TfFlurstuecke::frTabGridDblClick()
{
    // A key of 0 from rowToEdit opens no form.
    if (const qint64 id = rowToEdit(F_ID_FL))
        openForm(id);
}

void TfFlurstuecke::openForm(qint64 idFl)
{
    ClubRowFormList::openForm(F_ID_FL, idFl, ParcelListRowQuery(idFl));
}

} // namespace qel
