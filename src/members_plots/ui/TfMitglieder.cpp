/*
 * The member list window: a grid of members whose rows open the member form TfMitgliedMask and
 * whose function and print menus act on the marked rows, the whole list or a temp copy of the
 * grid's rows. The constructor wires the grid to MemberListData, installs the handlers that set
 * the query before each open and fill the search box after it, then opens the grid ordered by
 * NAME. Double click, the navigator's insert and the "last edited" button all go through
 * frTabGridDblClick, which reuses one form and reads back which member to open next. The timer
 * then moves the grid and calls frTabGridDblClick again, so visits chain without recursion.
 */
#include "members_plots/ui/TfMitglieder.h"

#include "foundation/app/AppContext.h"
#include "members_plots/MemberListData.h"
#include "members_plots/MemberQueries.h"
#include "members_plots/ui/MemberBulkOperations.h"
#include "members_plots/ui/MemberDateListDialogs.h"
#include "members_plots/ui/MemberListGrid.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfMitgliedMask.h"
#include "reports/MemberLists.h"
#include "reports/TQELR.h"
#include "reports/TableExports.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/SearchList.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace qel {

namespace {

// Used both as the window's key and as the key given to OpenMemberGrid.
const QString FormKey = QStringLiteral("MITGLIEDER");
const QString F_ID_MG = QStringLiteral("ID_MG");

} // namespace

TfMitglieder::TfMitglieder(AppContext& context, QWidget* parent)
    : ClubListWindow(context, QStringLiteral("Mitglieder"), QStringLiteral("fMitglieder"), FormKey, parent)
{
    buildUi();
    m_frame->setLayoutStore(&m_context.layouts());
    // The list data gets the grid's record set and a callback that applies the grid's pending
    // updates, so its own operations can flush edits made in the grid first.
    m_data = std::make_unique<MemberListData>(m_context, m_frame->CD(), [this] { return m_frame->ApplyPendingUpdates(); });
    m_data->setDropRow([this] { CancelGridRow(*m_frame); });
    // Each open of the grid first sets the member query from m_data, and afterwards runs the
    // grid's after-open step and refills the search box.
    m_frame->setBeforeOpenHandler([this](TfrTabG&) { beforeOpen(); });
    m_frame->setAfterOpenHandler([this](TfrTabG&) { afterOpen(); });

    db::Database& db = m_context.mainDatabase();
    // Members are looked up by name: the list is ordered by it and the search box offers it.
    m_frame->setOpenOrder(QStringLiteral("NAME"));
    OpenMemberGrid(*m_frame, *m_data, FormKey, m_context.state().CurrentUser, db);
    keepCurrentKey(F_ID_MG, &AppState::pID_MG);
    // Set only after the first open, so afterOpen skips filling the search box during that open
    // and does it on every later one.
    m_ready = true;
    buildMenus();
    placeAndScale();
}

TfMitglieder::~TfMitglieder()
{
    // The kept form holds a reference to the frame and edits its current row, so it goes first.
    // The open handlers are cleared before m_data is reset, since beforeOpen reads m_data.
    m_form.reset();
    m_frame->CloseDataset();
    DetachMemberGrid(*m_frame);
    m_frame->setBeforeOpenHandler({});
    m_frame->setAfterOpenHandler({});
    m_data.reset();
}

void TfMitglieder::buildUi()
{
    m_okCancel = new TfrmOkCancel(this);
    // Only OK is shown; the list has nothing to cancel.
    m_okCancel->CancelBtn()->hide();

    auto* legend = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->addWidget(LegendEntry(Qt::yellow, QStringLiteral("Passive Mitglieder"), legend));
    legendLayout->addStretch(1);
    legendLayout->addWidget(m_okCancel);

    windowLayout()->addWidget(legend);

    m_timer = new QTimer(this);
    // The timer fires 200 ms after a form visit that asked for another member; AutoklickTimerTimer
    // stops it, so it acts once per start.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &TfMitglieder::AutoklickTimerTimer);

    addShowAll(QStringLiteral("Mitglieder aller Vereine anzeigen (ohne Archivsätze)"));
    // Checkable: UB2Click reads its checked state to switch the list to archive rows.
    QToolButton* archive = m_frame->setupUB(2, QString(), QStringLiteral("Archivdaten"), [this] { UB2Click(); });
    archive->setCheckable(true);
    archive->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    QToolButton* last = m_frame->setupUB(4, QString(), QStringLiteral("Gehe zum zuletzt bearbeiteten Mitglied"),
                                         [this] { UB4Click(); });
    last->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

    // The navigator's insert and delete follow the member rules.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewMember(); });
    m_frame->takeNavigatorAction(QStringLiteral("delete"), this, [this] { frTabNavigatorDeleteRecord(); });
    m_frame->setEditedByForm([this] { frTabGridDblClick(); });

    // Passive members: their name on yellow.
    m_frame->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        // Only the NAME cell is coloured. A row is passive when its trimmed STATUS is "P"; without
        // a STATUS field (index -1) no row is coloured.
        if (cell.fieldName.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0)
            return;
        const RecordSet& set = m_frame->CD();
        const int status = set.fieldIndex(QStringLiteral("STATUS"));
        if (status >= 0 && set.value(cell.row, status).toString().trimmed() == QLatin1String("P"))
            colors.background = QColor(Qt::yellow);
    });
}

void TfMitglieder::buildMenus()
{
    auto* menu = new QMenu(this);
    const auto flagMenu = [&](const QString& caption, const QString& field) {
        AddMarkedFlagMenu(*menu, caption, field, this, [this](const QString& f, const QString& v) { SetMarked(f, v); });
    };
    flagMenu(QStringLiteral("Unfallversicherung ..."), QStringLiteral("UNFALLV"));
    flagMenu(QStringLiteral("Haftpflichtversicherung ..."), QStringLiteral("HAFTPFLICHTV"));
    // The club is read through a callback, so each bulk operation uses the club current at that
    // moment, not at menu build time.
    m_bulk = new MemberBulkOperations(m_context, *m_frame, [this] { return m_context.state().pID_VE; }, this);
    m_bulk->addTo(*menu);
    connect(menu->addAction(QStringLiteral("Einzelnes Mitglied nach Excel")), &QAction::triggered, this,
            &TfMitglieder::ExportCurrentMember);
    QMenu* bic = menu->addMenu(QStringLiteral("Suche Mitglieder mit fehlerhafter BIC in Bankverbindung"));
    connect(bic->addAction(QStringLiteral("BIC-Länge < 11")), &QAction::triggered, this, [this] { ShowBicCheck(false); });
    connect(bic->addAction(QStringLiteral("BIC leer")), &QAction::triggered, this, [this] { ShowBicCheck(true); });
    connect(menu->addAction(QStringLiteral("bei markierten Mitgliedern IBAN aus KTO und BLZ berechnen")),
            &QAction::triggered, this, &TfMitglieder::ComputeIbans);
    connect(menu->addAction(QStringLiteral("Update (Konsolidierung) aller Datensätze")), &QAction::triggered, this,
            &TfMitglieder::Consolidate);
    // Button 3 has no click action of its own; it only opens this menu.
    m_frame->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, menu);
    addPrintEntries();
}

void TfMitglieder::addPrintEntries()
{
    // typ ("A" active members), part ("P" with partner), whether the grid's rows are the
    // selection; arc follows the archive button.
    auto wide = [this](const QString& caption, const QString& typ, const QString& part, bool gridRows) {
        // typ, part and gridRows are captured by value because the action fires long after this
        // lambda returns.
        QAction* action = m_frame->AddPrintMenuItem(caption, QString(), [this, typ, part, gridRows] {
            PrintWideList(typ, part, gridRows);
        });
        // Without a report engine the entries stay visible but disabled.
        action->setEnabled(m_context.reports() != nullptr);
    };
    wide(QStringLiteral("Mitglieder (breite Liste) (Tabellendaten)"), {}, {}, true);
    wide(QStringLiteral("Mitglieder (breite Liste) mit Partner (Tabellendaten)"), {}, QStringLiteral("P"), true);
    AddMemberDateListEntries(*m_frame, m_context);
    wide(QStringLiteral("Mitglieder (breite Liste), alle"), {}, {}, false);
    wide(QStringLiteral("Mitglieder (breite Liste) mit Partner, alle"), {}, QStringLiteral("P"), false);
    wide(QStringLiteral("Mitglieder (breite Liste), aktive"), QStringLiteral("A"), {}, false);
    wide(QStringLiteral("Mitglieder (breite Liste) mit Partner, aktive"), QStringLiteral("A"), QStringLiteral("P"), false);
}

void TfMitglieder::PrintWideList(const QString& typ, const QString& part, bool gridRows)
{
    TQELR* reports = m_context.reports();
    RecordSet& set = m_frame->CD();
    // Grid rows can only be copied from an open record set; without reports nothing can be
    // printed.
    if (!reports || (gridRows && !set.isOpen()))
        return;
    // With gridRows the grid's rows are copied to the temp table TEMP_FI and that name is the
    // selection; otherwise the selection is empty and the report chooses members by typ alone.
    const QString selection = gridRows ? QStringLiteral("TEMP_FI") : QString();
    const QString arc = m_data->archivMode ? QStringLiteral("A") : QString();
    TADBs& temp = m_context.tempTables();
    runGuarded([&] {
        if (gridRows)
            temp.CopyCDSToAbs(set, selection);
        Print_Mitglieder_Breit(*reports, typ, {}, part, selection, arc,
                               [this](qint64 position, qint64 total) { m_context.setPercent(position, total); });
    }, m_context.prompter());
    // Clears the progress display the print callback filled.
    m_context.setPercent(0, 0);
    // The temp table is dropped in a guard of its own, after the print's guard has returned.
    if (gridRows)
        runGuarded([&] { temp.dropTable(selection); });
}

void TfMitglieder::ExportCurrentMember()
{
    RecordSet& set = m_frame->CD();
    // A current id of 0 means no current row, so there is nothing to export.
    if (!set.isOpen() || set.currentId() == 0)
        return;
    const qint64 id = set.value(F_ID_MG).toInt64();
    runGuarded(
        [&] {
        const ListQuery query = SingleMemberExportQuery(id);
        RecordSet rows;
        rows.open(UnitOfWork::read(m_context.mainDatabase(),
                                   [&](db::Transaction& t) { return readQuery(t, query.sql, query.params); }));
        const QString file = SingleMemberExportFile(id);
        ExcelExport(m_context, rows, file, true);  // every column, IBAN and BIC among them
        prompter().information(QStringLiteral("Daten in ") + m_context.exportDir() + QLatin1Char(' ') + file
                               + QStringLiteral(" gespeichert."));
        },
        m_context.prompter());
}

TfMitgliedMask* TfMitglieder::mask() const
{
    return m_mask;
}

// --- Opening --------------------------------------------------------------------------------------

void TfMitglieder::beforeOpen()
{
    SetMemberGridQuery(*m_frame, *m_data);
}

void TfMitglieder::afterOpen()
{
    m_frame->CDAfterOpen();
    if (m_ready)
        m_frame->FillSearchBox(splitFieldList(m_frame->SBFeldliste()));
}

void TfMitglieder::UB1Click()
{
    m_data->alle = showsAll();
    ClubListWindow::UB1Click();
}

void TfMitglieder::UB2Click()
{
    // Switches between archive and current rows; the reload reruns beforeOpen, which builds the
    // query from m_data.
    m_data->archivMode = m_frame->UB(2)->isChecked();
    ReloadList();
}

void TfMitglieder::UB4Click()
{
    // No member saved yet (id <= 0) or that member not in the current rows: nothing opens.
    const qint64 id = m_data->lastSavedMember();
    if (id <= 0 || !m_frame->CD().locate(F_ID_MG, id))
        return;
    frTabGridDblClick();
}

// --- New, delete ----------------------------------------------------------------------------------

void TfMitglieder::NewMember()
{
    // m_mask is set while a form is open, so insert does nothing then; a refused newMember also
    // stops here.
    if (m_mask || !m_data->newMember())
        return;
    frTabGridDblClick();
}

void TfMitglieder::frTabNavigatorDeleteRecord()
{
    DeleteMarkedMembers(*m_frame, *m_data, prompter(), [this] { ReloadList(); });
}

// --- The member form -------------------------------------------------------------------------------

void TfMitglieder::frTabGridDblClick()
{
    const qint64 id = CurrentKey(m_frame->CD(), F_ID_MG);
    // A second double click while the form is open, or one with no current row, is ignored.
    if (m_mask || id == 0)
        return;
    m_context.state().pID_MG = int(id);
    // With no current club (pID_VE < 1) the member's own club becomes current. A lookup error is
    // shown, but the form still opens.
    if (m_context.state().pID_VE < 1) {
        try {
            const int club = ClubOfMember(m_context.mainDatabase(), id);
            if (club > 0)
                m_context.setCurrentClub(club);
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    }

    whileRowFormOpen([&] {
        // One form for every visit of this list: building it costs more than the visit.
        if (m_form)
            m_form->setMember(id);
        else
            m_form = std::make_unique<TfMitgliedMask>(m_context, *m_frame, id, this);
        // Cleared before the run, so the timer check below sees zero unless this visit set a next
        // member.
        m_autoNext = 0;
        m_gotoNext = 0;
        const MemberFormVisit visit = RunMemberForm(*m_form, m_maskPage, m_mask, m_runner);
        m_autoNext = visit.autoNext;
        m_gotoNext = visit.gotoNext;
        // The host's row moves between visits must not reach the resting form.
        m_form->setFollowing(false);  // the kept form rests until the next visit
        FinishMemberForm(*m_frame, *m_data, m_context.prompter(), id, visit);
    });
    // Example: the form closed with auto_next 1, so the timer starts and the grid moves one row
    // forward before reopening the form.
    if (m_autoNext != 0 || m_gotoNext > 0)
        m_timer->start();
}

void TfMitglieder::AutoklickTimerTimer()
{
    m_timer->stop();
    RecordSet& set = m_frame->CD();
    // goto_next wins over auto_next: goto_next 42 with auto_next 1 locates member 42 and ignores
    // the step.
    if (m_gotoNext > 0)
        set.locate(F_ID_MG, m_gotoNext);
    else if (m_autoNext == 1)
        set.next();
    else if (m_autoNext == -1)
        set.prior();
    frTabGridDblClick();
}

// --- Function menu --------------------------------------------------------------------------------

void TfMitglieder::SetMarked(const QString& field, const QString& value)
{
    try {
        // An Abort ends quietly with no message; other errors are shown.
        m_data->setFieldOnMarked(field, value);
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitglieder::ComputeIbans()
{
    try {
        // The list reloads only when the computation reports true; on Abort or error it is left as
        // it is.
        if (!m_data->computeIbanForMarked())
            return;
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    ReloadList();
}

void TfMitglieder::ShowBicCheck(bool empty)
{
    // Both checks show T_MITGL rows; empty picks the query for missing BICs, otherwise the one for
    // BICs shorter than 11.
    m_context.showTable(m_context.mainDatabase(), QStringLiteral("T_MITGL"), empty ? SqlBicEmpty() : SqlBicLength());
}

void TfMitglieder::Consolidate()
{
    // The grid must be closed before consolidating; if closing is refused nothing runs.
    if (!m_frame->CloseDataset())
        return;
    try {
        WaitCursor wait;
        ConsolidateMembers(m_context.mainDatabase());
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    // Kept in its own try, so the list is reopened even when the consolidation failed.
    try {
        m_frame->CD().open();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfMitglieder::dropUnwritten()
{
    // Hands the discard of unwritten rows to the list data.
    m_data->dropUnwritten();
}

} // namespace qel
