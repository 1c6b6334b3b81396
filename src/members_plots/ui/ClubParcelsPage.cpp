/*
 * Builds the club form's parcel page around one grid frame. The constructor routes the navigator's
 * insert to NewParcel, routes the frame's form edit to the double-click handler, and guards
 * deletions by ID_FL. enter() opens the bound grid on the club's parcel query, and leave() and the
 * destructor close the dataset. Both ways to a form end in openForm, which passes the row's ID_FL,
 * the lessor row query, m_mask and the runner to EditRowInForm. While m_mask is set, no second
 * form opens.
 */
#include "members_plots/ui/ClubParcelsPage.h"

#include "members_plots/DeletionGuards.h"
#include "members_plots/LandParcels.h"
#include "members_plots/ui/TfFlurstckMask.h"
#include "members_plots/ui/MemberUiSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"

#include <QAction>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_FL = QStringLiteral("ID_FL");

} // namespace

ClubParcelsPage::ClubParcelsPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabFlurstuecke"));
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTabFlurst"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Navigator inserts go through NewParcel, so a new row is appended with m_idVe and then opened
    // in the form.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewParcel(); });
    m_frame->setEditedByForm([this] { frTabFlurstGridDblClick(); });
    // A parcel that plots, lease periods or charges still point at is not deleted.
    GuardDeletions(m_frame->CD(), m_context.mainDatabase(), F_ID_FL, ParcelDeletionBlocker);
}

ClubParcelsPage::~ClubParcelsPage()
{
    m_frame->CloseDataset();
}

void ClubParcelsPage::enter()
{
    try {
        // The query is a lambda that reads m_idVe when the grid opens, so the setClub call made
        // before enter() decides which club's parcels load. An Abort ends silently, while an Error
        // is shown to the user.
        OpenBoundGrid(*m_frame, m_context, [this] { return ClubParcelsQuery(m_idVe); }, QStringLiteral("T_FLURST"),
                      QStringLiteral("VE_FLURST"));
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool ClubParcelsPage::leave()
{
    return m_frame->CloseDataset();
}

void ClubParcelsPage::NewParcel()
{
    // No new row while a parcel form is still open or before the grid has been opened.
    if (m_mask || !m_frame->CD().isOpen())
        return;
    // An id of zero from AppendParcelRow means no row was added, so no form opens.
    if (const qint64 id = AppendParcelRow(m_context, m_frame->CD(), m_idVe))
        openForm(id);
}

void ClubParcelsPage::frTabFlurstGridDblClick()
{
    RecordSet& set = m_frame->CD();
    if (!MayOpenRowForm(set, m_saveClub, !m_mask.isNull(), m_context.prompter()))
        return;
    openForm(set.value(F_ID_FL).toInt64());
}

void ClubParcelsPage::openForm(qint64 idFl)
{
    EditRowInForm(m_context, *m_frame, F_ID_FL, idFl, ParcelWithLessorRowQuery(idFl), this, m_mask, m_runner);
}

TfFlurstckMask* ClubParcelsPage::mask() const
{
    return m_mask;
}

} // namespace qel
