/*
 * The members tab of the club form: a grid of members with coloured names, an archive toggle, a
 * jump to the last saved member, a menu of functions for marked members, and the member form.
 * MemberListData holds the list state over the grid's data set, and the grid's query is rebuilt
 * from it before every opening. A double click opens TfMitgliedMask. When the form closes asking
 * to move on, a 200 ms single-shot timer moves one row and opens the form again. The destructor
 * stops the timer and closes the grid before it detaches handlers and destroys the data.
 */
#include "members_plots/ui/ClubMembersPage.h"

#include "members_plots/MemberListData.h"
#include "members_plots/MemberQueries.h"
#include "members_plots/ui/MemberBulkOperations.h"
#include "members_plots/ui/MemberListGrid.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfMitgliedMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_MG = QStringLiteral("ID_MG");

} // namespace

ClubMembersPage::ClubMembersPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabMitglieder"));
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTabMg"));
    m_frame->setLayoutStore(&context.layouts());

    auto* legend = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->addWidget(LegendEntry(Qt::yellow, QStringLiteral("Passive Mitglieder"), legend));
    legendLayout->addWidget(LegendEntry(QColor(QStringLiteral("silver")), QStringLiteral("Archiv-Daten"), legend));
    legendLayout->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 1);
    layout->addWidget(legend);

    m_timer = new QTimer(this);
    // Firing after a delay lets the closed form finish and the event loop run before the next form
    // opens.
    m_timer->setInterval(200);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ClubMembersPage::MgTimerTimer);

    QToolButton* archive = m_frame->setupUB(1, QStringLiteral("Archiv ein/aus"), QStringLiteral("Archiv ein/aus"),
                                            [this] { frTabMgUB1Click(); });
    // Checkable, so its state is the archive mode read in frTabMgUB1Click.
    archive->setCheckable(true);
    QToolButton* last = m_frame->setupUB(3, QString(), QStringLiteral("Gehe zum zuletzt bearbeiteten Mitglied"),
                                         [this] { frTabMgUB3Click(); });
    last->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewMember(); });
    m_frame->takeNavigatorAction(QStringLiteral("delete"), this, [this] { frTabMgNavigatorDeleteRecord(); });
    m_frame->setEditedByForm([this] { frTabMgGridDblClick(); });

    // The name of a passive member on yellow, of an archived one on grey (grey wins).
    m_frame->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        // Only the NAME column is coloured. The indexes are looked up on each call, so a query
        // without STATUS or ARCHIVSATZ leaves names uncoloured.
        if (cell.fieldName.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0)
            return;
        const RecordSet& set = m_frame->CD();
        const int status = set.fieldIndex(QStringLiteral("STATUS"));
        const int archived = set.fieldIndex(QStringLiteral("ARCHIVSATZ"));
        // Archive is tested first, so an archived passive member shows grey.
        if (archived >= 0 && set.value(cell.row, archived).toString().trimmed() == QLatin1String("J"))
            colors.background = QColor(Qt::lightGray);
        else if (status >= 0 && set.value(cell.row, status).toString().trimmed() == QLatin1String("P"))
            colors.background = QColor(Qt::yellow);
    });

    // The list data works on the grid's data set and writes pending rows through the grid's
    // ApplyPendingUpdates.
    m_data = std::make_unique<MemberListData>(m_context, m_frame->CD(), [this] { return m_frame->ApplyPendingUpdates(); });
    m_data->setDropRow([this] { CancelGridRow(*m_frame); });
    // The club key is read through the lambda at each use, so a later m_idVe is seen.
    m_bulk = new MemberBulkOperations(m_context, *m_frame, [this] { return m_idVe; }, this);
    buildMenu();
    m_frame->setBeforeOpenHandler([this](TfrTabG&) { beforeOpen(); });
}

ClubMembersPage::~ClubMembersPage()
{
    // The timer is stopped so no form reopens. The open handler, which reaches m_data through
    // beforeOpen, is cleared before m_data is destroyed.
    m_timer->stop();
    m_frame->CloseDataset();
    DetachMemberGrid(*m_frame);
    m_frame->setBeforeOpenHandler({});
    m_data.reset();
}

void ClubMembersPage::buildMenu()
{
    auto* menu = new QMenu(this);
    // Each insurance flag gets a submenu that writes a chosen value into that field of the marked
    // members.
    const auto flagMenu = [&](const QString& caption, const QString& field) {
        AddMarkedFlagMenu(*menu, caption, field, this, [this](const QString& f, const QString& v) { SetMarked(f, v); });
    };
    flagMenu(QStringLiteral("Unfallversicherung ..."), QStringLiteral("UNFALLV"));
    flagMenu(QStringLiteral("Haftpflichtversicherung ..."), QStringLiteral("HAFTPFLICHTV"));
    flagMenu(QStringLiteral("Rechtsschutzversicherung ..."), QStringLiteral("RECHTSSCHUTZV"));
    m_bulk->addTo(*menu);
    QMenu* bic = menu->addMenu(QStringLiteral("Suche Mitglieder mit fehlerhafter BIC in Bankverbindung"));
    connect(bic->addAction(QStringLiteral("BIC leer")), &QAction::triggered, this, [this] { ShowBicCheck(true); });
    connect(bic->addAction(QStringLiteral("BIC-Länge < 11")), &QAction::triggered, this, [this] { ShowBicCheck(false); });
    // Button 2 has no click action of its own and only opens the menu.
    m_frame->setupUB(2, QStringLiteral("Funktionen"), QStringLiteral("Funktionen für markierte Mitglieder"), {}, menu);
}

bool ClubMembersPage::archivMode() const
{
    return m_data->archivMode;
}

// --- Opening ----------------------------------------------------------------------------------------

void ClubMembersPage::beforeOpen()
{
    // Rebuilt before every opening: it follows the archive mode.
    SetMemberGridQuery(*m_frame, *m_data);
}

void ClubMembersPage::enter()
{
    try {
        // Saved as through the member list: numbers, journal lines and the club check.
        OpenMemberGrid(*m_frame, *m_data, QStringLiteral("VE_MITGL"), m_context.state().CurrentUser,
                       m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool ClubMembersPage::leave()
{
    m_timer->stop();
    return m_frame->CloseDataset();
}

void ClubMembersPage::frTabMgUB1Click()
{
    // The mode is stored even while the grid is closed and is used when the query is next built.
    m_data->archivMode = m_frame->UB(1)->isChecked();
    if (!m_frame->CD().isOpen())
        return;
    WaitCursor wait;
    try {
        // Only an open grid is read again.
        m_frame->Refresh();
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void ClubMembersPage::frTabMgUB3Click()
{
    // Nothing happens when no member has been saved yet or that member is not among the rows
    // shown.
    const qint64 id = m_data->lastSavedMember();
    if (id <= 0 || !m_frame->CD().locate(F_ID_MG, id))
        return;
    frTabMgGridDblClick();
}

// --- New, delete, bulk -------------------------------------------------------------------------------

void ClubMembersPage::NewMember()
{
    // No new member while a form is open (m_mask set), while the grid is closed, or when newMember
    // declines.
    if (m_mask || !m_frame->CD().isOpen() || !m_data->newMember())
        return;
    frTabMgGridDblClick();
}

void ClubMembersPage::frTabMgNavigatorDeleteRecord()
{
    // The grid is read again after deleting, so the removed rows vanish.
    DeleteMarkedMembers(*m_frame, *m_data, m_context.prompter(), [this] { m_frame->Refresh(); });
}

void ClubMembersPage::SetMarked(const QString& field, const QString& value)
{
    try {
        m_data->setFieldOnMarked(field, value);
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void ClubMembersPage::ShowBicCheck(bool empty)
{
    // Members of all clubs.
    m_context.showTable(m_context.mainDatabase(), QStringLiteral("T_MITGL "), empty ? SqlBicEmpty() : SqlBicLength());
}

// --- The member form ---------------------------------------------------------------------------------

void ClubMembersPage::frTabMgGridDblClick()
{
    RecordSet& set = m_frame->CD();
    // The form opens only if MayOpenRowForm allows it; whether a mask is already open is passed to
    // it.
    if (!MayOpenRowForm(set, m_saveClub, !m_mask.isNull(), m_context.prompter()))
        return;
    const qint64 id = set.value(F_ID_MG).toInt64();
    m_context.state().pID_MG = int(id);
    MemberFormVisit visit;
    {
        // The form is destroyed at the end of its block, before FinishMemberForm handles the
        // visit.
        TfMitgliedMask form(m_context, *m_frame, id, this);
        visit = RunMemberForm(form, m_maskPage, m_mask, m_runner);
    }
    // 1 moves to the next row, -1 to the prior one, and 0 opens no further form, as MgTimerTimer
    // reads it.
    m_autoNext = visit.autoNext;
    FinishMemberForm(*m_frame, *m_data, m_context.prompter(), id, visit);
    if (m_autoNext != 0)
        m_timer->start();
}

void ClubMembersPage::MgTimerTimer()
{
    m_timer->stop();
    RecordSet& set = m_frame->CD();
    if (!set.isOpen())
        return;
    // For example, autoNext 1 steps to the next row and opens its form.
    if (m_autoNext == 1)
        set.next();
    else if (m_autoNext == -1)
        set.prior();
    // Reset before the form opens, so only the new form's result can start the timer again.
    m_autoNext = 0;
    frTabMgGridDblClick();
}

} // namespace qel
