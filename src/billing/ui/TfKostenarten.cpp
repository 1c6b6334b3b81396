/*
 * Lists the cost types and the cost-type groups of one level on two grid pages of a tab widget,
 * and edits their rows through modal dialogs. The level is read from the application state when
 * the window is built, and it filters every query, every new row and the status presets. Only one
 * page's dataset is meant to be open at a time: PageSwitch asks leavePage to close the page being
 * left, which may refuse, and enterPage opens the other. runEditDialog and runGroupDialog keep a
 * pointer to the open dialog for callers and block a second dialog; cost types are written
 * together with their price history in one unit of work.
 */
#include "billing/ui/TfKostenarten.h"

#include "billing/CostTypes.h"
#include "billing/ui/TfKostartgruppe.h"
#include "billing/ui/TfKostensaetze.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("KOSTENARTEN");
const QString F_ID_KA = QStringLiteral("ID_KA");
const QString F_STATUS = QStringLiteral("STATUS");
const QColor Silver(0xC0, 0xC0, 0xC0);

} // namespace

TfKostenarten::TfKostenarten(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Kostenarten und Kostensätze"), QStringLiteral("fKostenarten"), FormKey, parent),
      m_level(CostLevelOf(context.state().vVerband))
{
    // buildUi creates the pages and the page switch, so it must run before showQuietly. The cost
    // types' query is then run directly here rather than through enterPage.
    buildUi();
    m_pageSwitch->showQuietly(Kostenarten);
    openCostTypes();
    placeAndScale();
}

TfKostenarten::~TfKostenarten() = default;

TfKostensaetze* TfKostenarten::editDialog() const
{
    return m_edit;
}

TfKostartgruppe* TfKostenarten::groupDialog() const
{
    return m_groupDialog;
}

void TfKostenarten::buildUi()
{
    // The window's grid is the page "Kostenarten"; the groups have a grid of their own.
    QVBoxLayout* layout = windowLayout();
    // ListWindow's frame is taken out of the window layout so that it can sit on the first tab
    // instead.
    layout->removeWidget(m_frame);
    layout->unsetContentsMargins();
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto gridPage = [](TfrTabG* grid) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(grid);
        return page;
    };
    // The grid has no parent yet: gridPage puts it into a page, and addTab reparents that page to
    // the tab widget.
    m_groups = new TfrTabG;
    m_groups->setObjectName(QStringLiteral("frTabGruppen"));
    m_pages->addTab(gridPage(m_frame), QStringLiteral("Kostenarten"));
    m_pages->addTab(gridPage(m_groups), QStringLiteral("Kostenartgruppen"));
    // What a page holds could not be written (the error was shown): the user stays with it.
    m_pageSwitch = new PageSwitch(m_pages, [this](int from, int) { return leavePage(from); },
                                  [this](int to) { enterPage(to); });

    // The status presets.
    auto* presets = new QMenu(this);
    // Each preset gets its own action, in the order AllPresets returns them; the action captures
    // the preset by value.
    for (KaPreset preset : AllPresets()) {
        QAction* action = presets->addAction(PresetCaption(preset));
        connect(action, &QAction::triggered, this, [this, preset] { ApplyPreset(preset); });
        m_presetActions << action;
    }
    m_frame->setupUB(1, QStringLiteral("Kostenarten Voreinstellen"),
                     QStringLiteral("Kostenarten nach Vorgabe aktiv oder inaktiv setzen"), {}, presets);

    RecordSet& types = m_frame->CD();
    // Before each post, a status with lower-case letters is stored upper-cased, e.g. "ab" becomes
    // "AB". An empty status is left untouched.
    types.addHook(RecordSet::Event::BeforePost, [](RecordSet& set) {
        const Value status = set.value(F_STATUS);
        if (!status.isEmpty() && status.toString() != status.toString().toUpper())
            set.setValue(F_STATUS, status.toString().toUpper());
    });
    // Inactive cost types on silver.
    m_frame->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& set = m_frame->CD();
        const int status = set.fieldIndex(F_STATUS);
        // The value is trimmed and upper-cased before the comparison. Any other status, including
        // an empty one, is drawn silver, and a set without a STATUS column colours nothing.
        if (status >= 0 && set.value(cell.row, status).toString().trimmed().toUpper() != CostTypeActive)
            colors.background = Silver;
    });
    // The navigator's insert is taken over, so a new row always goes through NewCostType and its
    // id draw.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewCostType(); });
    m_frame->setDeleteCheck([this](const std::vector<RecordSet::RowId>& rows) { return mayDelete(rows); });
    m_frame->setEditedByForm([this] { EditCostType(); });

    // The overview is a print of the report module; it is offered once the module is there.
    m_overview = m_frame->AddPrintMenuItem(QStringLiteral("Kostenarten-Übersicht"), QString(),
                                           [this] { PrintOverview(); });
    // Checked once, while the window is built; PrintOverview checks for the module again.
    m_overview->setEnabled(m_context.reports() != nullptr);

    m_groups->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewGroup(); });
    m_groups->setEditedByForm([this] { EditGroup(); });

    m_okCancel = new TfrmOkCancel(this);
    // There is no cancel. OK returns what leaving the current page returns, so a page whose
    // dataset cannot be closed blocks it.
    m_okCancel->CancelBtn()->hide();
    m_okCancel->setOkHandler([this] { return leavePage(m_pages->currentIndex()); });

    layout->addWidget(m_pages, 1);
    layout->addWidget(m_okCancel);
    resize(900, 600);
}

// --- Pages ----------------------------------------------------------------------------------------

void TfKostenarten::openCostTypes()
{
    runGuarded([this] {
        OpenBoundGrid(*m_frame, m_context, QStringLiteral("select * from T_KOST_ART where BEZUG = ? order by ID_KA"),
                      {m_level}, QStringLiteral("T_KOST_ART"), QStringLiteral("KOSTENARTEN"));
        // BERECHNUNGSART is edited in the dialog and hidden in the list. If the column is not
        // found, nothing is hidden.
        const int column = m_frame->ColumnByName(QStringLiteral("BERECHNUNGSART"));
        if (column >= 0)
            m_frame->Grid()->setColumnHidden(column, true);
    }, m_context.prompter());
}

void TfKostenarten::openGroups()
{
    runGuarded([this] {
        OpenBoundGrid(*m_groups, m_context, QStringLiteral("select * from T_KA_GRUPPEN where BEZUG = ? order by NAME"),
                      {m_level}, QStringLiteral("T_KA_GRUPPEN"), QStringLiteral("KOSTARTGRUPPEN"));
    }, m_context.prompter());
}

bool TfKostenarten::leavePage(int index)
{
    // Any index other than Gruppen is treated as the cost-type page.
    return (index == Gruppen ? m_groups : m_frame)->CloseDataset();
}

void TfKostenarten::enterPage(int index)
{
    if (index == Gruppen)
        openGroups();
    else
        openCostTypes();
}

// --- Cost types -----------------------------------------------------------------------------------

void TfKostenarten::NewCostType()
{
    RecordSet& set = m_frame->CD();
    // Pending grid edits are written first. A refused write, a closed set or a dialog already open
    // stops here.
    if (m_edit || !set.isOpen() || !m_frame->ApplyPendingUpdates())
        return;
    int id = 0;
    // The id is drawn in a short unit of work of its own. The lambda also stores it in id, so the
    // defaults and the dialog use the same number.
    const auto nextId = [&] {
        UnitOfWork::run(m_context.mainDatabase(),
                        [&](db::Transaction& transaction) { id = NextCostTypeId(transaction, m_level); });
        return qint64(id);
    };
    // A result of 0 is taken to mean that no row was added, and no dialog opens.
    if (AppendKeyedRow(set, m_context.prompter(), F_ID_KA, nextId,
                       [&] { SetNewCostTypeDefaults(set, m_level, id, QDate::currentDate()); }) == 0)
        return;
    runEditDialog(id);
}

void TfKostenarten::EditCostType()
{
    RecordSet& set = m_frame->CD();
    // The edit runs guarded: if it fails, the error is shown and no dialog opens. A current id of
    // 0 is not edited.
    if (m_edit || !set.isOpen() || set.currentId() == 0 || !runGuarded([&] { set.edit(); }, m_context.prompter()))
        return;
    runEditDialog(int(set.value(F_ID_KA).toInt64()));
}

void TfKostenarten::runEditDialog(int idKa)
{
    RecordSet& set = m_frame->CD();
    // The dialog lives on the stack. m_edit is a QPointer and is also cleared right after
    // RunModal, so editDialog() never returns a destroyed dialog.
    TfKostensaetze dialog(m_context, set, idKa, m_level, this);
    m_edit = &dialog;
    dialog.FormActivate();
    const int result = RunModal(m_runner, dialog);
    m_edit = nullptr;
    // Any result other than Accepted, including an abort from the runner, leaves the database
    // untouched.
    if (result != QDialog::Accepted) {
        // A new cost type leaves again; the history keeps what it had.
        if (set.isEditing())
            set.cancel();
        set.locate(F_ID_KA, idKa);
        return;
    }
    // The cost type and its price history are written together, or neither is.
    TfrTabG& history = *dialog.historyGrid();
    try {
        // Both grids' pending changes are written in the same transaction. The history is included
        // only if its dataset was opened.
        UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& transaction) {
            m_frame->ApplyPendingUpdates(transaction);
            if (history.CD().isOpen())
                history.ApplyPendingUpdates(transaction);
        });
        // The change logs are merged only after the unit of work has succeeded. A failed write
        // therefore keeps them, and they can be written again.
        set.mergeChangeLog();
        if (history.CD().isOpen())
            history.CD().mergeChangeLog();
    } catch (const std::exception& e) {
        // The row stays in the grid for correction or cancel.
        reportFailure(e, m_context.prompter());
        return;
    }
    // The cursor is put back on the cost type, which the writes above may have moved.
    set.locate(F_ID_KA, idKa);
}

void TfKostenarten::ApplyPreset(KaPreset preset)
{
    // The dataset must close before the status update, because the list is read again afterwards.
    // A dataset that refuses to close blocks the preset.
    if (m_edit || !m_frame->CloseDataset())
        return;
    runGuarded([&] { SetKAStatusListe(m_context.mainDatabase(), m_context.prompter(), CostTypeTable, m_level,
                                      StatusListOf(preset)); },
               m_context.prompter());
    // Reopened even when the preset failed, since the dataset was closed above.
    openCostTypes();
}

void TfKostenarten::PrintOverview()
{
    TQELR* reports = m_context.reports();
    if (!reports || !m_frame->CD().isOpen())
        return;
    runGuarded(
        [&] {
            // The report is printed only if the grid's rows were copied into TEMP.
            if (m_context.tempTables().CopyCDSToAbs(m_frame->CD(), QStringLiteral("TEMP")))
                reports->Print_Report_from_ATAB(QStringLiteral("STAMM_KOSTENARTEN"));
        },
        m_context.prompter());
}

// --- Groups ---------------------------------------------------------------------------------------

void TfKostenarten::NewGroup()
{
    RecordSet& set = m_groups->CD();
    if (m_groupDialog || !set.isOpen() || !m_groups->ApplyPendingUpdates())
        return;
    try {
        // Groups draw no key; only the level is set on the new row.
        set.append();
        set.setValue(QStringLiteral("BEZUG"), m_level);
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        if (set.isEditing())
            set.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    runGroupDialog();
}

void TfKostenarten::EditGroup()
{
    RecordSet& set = m_groups->CD();
    if (m_groupDialog || !set.isOpen() || set.currentId() == 0 || !runGuarded([&] { set.edit(); }, m_context.prompter()))
        return;
    runGroupDialog();
}

void TfKostenarten::runGroupDialog()
{
    RecordSet& set = m_groups->CD();
    int result = QDialog::Rejected;
    {
        // The dialog lives in its own block, so it and its binding are gone before the row is
        // cancelled or written below.
        TfKostartgruppe dialog(m_context, set, m_level, this);
        m_groupDialog = &dialog;
        dialog.FormActivate();
        result = RunModal(m_runner, dialog);
        m_groupDialog = nullptr;
    }
    if (result != QDialog::Accepted) {
        if (set.isEditing())
            set.cancel();
        return;
    }
    // The row id is kept, and the cursor returns to it only when the write succeeded.
    const RecordSet::RowId row = set.currentId();
    if (m_groups->ApplyPendingUpdates())
        set.gotoId(row);
}

bool TfKostenarten::mayDelete(const std::vector<RecordSet::RowId>& rows)
{
    const RecordSet& set = m_frame->CD();
    // The field is looked up once; each selected row is then mapped to its cost-type id.
    const int idField = set.fieldIndex(F_ID_KA);
    QString used;
    const bool checked = runGuarded([&] {
        UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            for (RecordSet::RowId id : rows) {
                const int row = set.rowOf(id);
                // A row id that is no longer in the set counts as id 0 and is not checked.
                const int idKa = row >= 0 ? int(set.value(row, idField).toInt64()) : 0;
                // The first cost type still in use stops the loop. E.g. if id 12 has 3 uses, its
                // message is built and the whole selection is refused.
                if (const int uses = idKa ? CostTypeUses(t, idKa, m_level) : 0; uses > 0) {
                    used = QStringLiteral("Die Kostenart %1 wird noch in %2 Sollstellungen oder Vorgaben verwendet "
                                          "und kann nicht gelöscht werden.")
                               .arg(idKa)
                               .arg(uses);
                    break;
                }
            }
            return true;
        });
    }, m_context.prompter());
    if (checked && !used.isEmpty())
        m_context.prompter().error(used);
    // A check that failed also refuses the delete; runGuarded has already shown that error.
    return checked && used.isEmpty();
}

// --- Closing --------------------------------------------------------------------------------------

void TfKostenarten::leaving()
{
    CloseDroppingRefused(*m_groups);
}

} // namespace qel
