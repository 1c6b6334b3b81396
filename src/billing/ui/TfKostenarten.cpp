#include "billing/ui/TfKostenarten.h"

#include "billing/CostTypes.h"
#include "billing/ui/TfKostartgruppe.h"
#include "billing/ui/TfKostensaetze.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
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
#include <QCloseEvent>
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
    : QWidget(parent), m_context(context), m_level(CostLevelOf(context.state().vVerband))
{
    setWindowTitle(QStringLiteral("Kostenarten und Kostensätze"));
    setObjectName(QStringLiteral("fKostenarten"));
    buildUi();
    try {
        ReadFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    } catch (const Error&) {
        // The window keeps its designed place.
    }
    {
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(Kostenarten);
    }
    openCostTypes();
    m_context.formScale(*this);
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
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto gridPage = [this](TfrTabG*& grid, const char* name) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new TfrTabG(page);
        grid->setObjectName(QString::fromLatin1(name));
        layout->addWidget(grid);
        return page;
    };
    m_pages->addTab(gridPage(m_types, "frTab"), QStringLiteral("Kostenarten"));
    m_pages->addTab(gridPage(m_groups, "frTabGruppen"), QStringLiteral("KA-Gruppen"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfKostenarten::pageChanged);

    // The status presets.
    auto* presets = new QMenu(this);
    for (KaPreset preset : AllPresets()) {
        QAction* action = presets->addAction(PresetCaption(preset));
        connect(action, &QAction::triggered, this, [this, preset] { ApplyPreset(preset); });
        m_presetActions << action;
    }
    m_types->setupUB(1, QStringLiteral("Kostenarten Voreinstellen"),
                     QStringLiteral("Kostenarten nach Vorgabe aktiv oder inaktiv setzen"), {}, presets);

    RecordSet& types = m_types->CD();
    types.addHook(RecordSet::Event::BeforePost, [](RecordSet& set) {
        const Value status = set.value(F_STATUS);
        if (!status.isEmpty() && status.toString() != status.toString().toUpper())
            set.setValue(F_STATUS, status.toString().toUpper());
    });
    // Inactive cost types on silver.
    m_types->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& set = m_types->CD();
        const int status = set.fieldIndex(F_STATUS);
        if (status >= 0 && set.value(cell.row, status).toString().trimmed().toUpper() != CostTypeActive)
            colors.background = Silver;
    });
    m_types->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewCostType(); });
    m_types->setEditedByForm([this] { EditCostType(); });

    // The overview is a print of the report module; it is offered once the module is there.
    m_overview = m_types->AddPrintMenuItem(QStringLiteral("Kostenarten-Übersicht"), QString(),
                                           [this] { PrintOverview(); });
    m_overview->setEnabled(m_context.reports() != nullptr);

    m_groups->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewGroup(); });
    m_groups->setEditedByForm([this] { EditGroup(); });

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->CancelBtn()->hide();
    m_okCancel->setOkHandler([this] { return leavePage(m_pages->currentIndex()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_okCancel);
    resize(900, 600);
}

// --- Pages ----------------------------------------------------------------------------------------

void TfKostenarten::openCostTypes()
{
    try {
        OpenBoundGrid(*m_types, m_context, QStringLiteral("select * from T_KOST_ART where BEZUG = ? order by ID_KA"),
                      {m_level}, QStringLiteral("T_KOST_ART"), QStringLiteral("KOSTENARTEN"));
        const int column = m_types->ColumnByName(QStringLiteral("BERECHNUNGSART"));
        if (column >= 0)
            m_types->Grid()->setColumnHidden(column, true);
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void TfKostenarten::openGroups()
{
    try {
        OpenBoundGrid(*m_groups, m_context, QStringLiteral("select * from T_KA_GRUPPEN where BEZUG = ? order by NAME"),
                      {m_level}, QStringLiteral("T_KA_GRUPPEN"), QStringLiteral("KOSTARTGRUPPEN"));
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

void TfKostenarten::pageChanged(int index)
{
    if (m_changingPage)
        return;
    if (!leavePage(m_lastPage)) {
        // What the page holds could not be written (the error was shown): stay with it.
        m_changingPage = true;
        m_pages->setCurrentIndex(m_lastPage);
        m_changingPage = false;
        return;
    }
    m_lastPage = index;
    enterPage(index);
}

bool TfKostenarten::leavePage(int index)
{
    return (index == Gruppen ? m_groups : m_types)->CloseDataset();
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
    RecordSet& set = m_types->CD();
    if (m_edit || !set.isOpen() || !m_types->ApplyPendingUpdates())
        return;
    int id = 0;
    try {
        UnitOfWork::run(m_context.mainDatabase(),
                        [&](db::Transaction& transaction) { id = NextCostTypeId(transaction, m_level); });
        set.append();
        SetNewCostTypeDefaults(set, m_level, id, QDate::currentDate());
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        if (set.isEditing())
            set.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    runEditDialog(id);
}

void TfKostenarten::EditCostType()
{
    RecordSet& set = m_types->CD();
    if (m_edit || !set.isOpen() || set.currentId() == 0)
        return;
    try {
        set.edit();
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    runEditDialog(int(set.value(F_ID_KA).toInt64()));
}

void TfKostenarten::runEditDialog(int idKa)
{
    RecordSet& set = m_types->CD();
    TfKostensaetze dialog(m_context, set, idKa, m_level, this);
    m_edit = &dialog;
    dialog.FormActivate();
    const int result = RunModal(m_runner, dialog);
    m_edit = nullptr;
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
        UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& transaction) {
            m_types->ApplyPendingUpdates(transaction);
            if (history.CD().isOpen())
                history.ApplyPendingUpdates(transaction);
        });
        set.mergeChangeLog();
        if (history.CD().isOpen())
            history.CD().mergeChangeLog();
    } catch (const std::exception& e) {
        // The row stays in the grid for correction or cancel.
        reportFailure(e, m_context.prompter());
        return;
    }
    set.locate(F_ID_KA, idKa);
}

void TfKostenarten::ApplyPreset(KaPreset preset)
{
    if (m_edit || !m_types->CloseDataset())
        return;
    runGuarded([&] { SetKAStatusListe(m_context.mainDatabase(), m_context.prompter(), CostTypeTable, m_level,
                                      StatusListOf(preset)); },
               m_context.prompter());
    openCostTypes();
}

void TfKostenarten::PrintOverview()
{
    TQELR* reports = m_context.reports();
    if (!reports || !m_types->CD().isOpen())
        return;
    runGuarded(
        [&] {
            if (m_context.tempTables().CopyCDSToAbs(m_types->CD(), QStringLiteral("TEMP")))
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
    if (m_groupDialog || !set.isOpen() || set.currentId() == 0)
        return;
    try {
        set.edit();
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    runGroupDialog();
}

void TfKostenarten::runGroupDialog()
{
    RecordSet& set = m_groups->CD();
    int result = QDialog::Rejected;
    {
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
    const RecordSet::RowId row = set.currentId();
    if (m_groups->ApplyPendingUpdates())
        set.gotoId(row);
}

// --- Closing --------------------------------------------------------------------------------------

void TfKostenarten::closeEvent(QCloseEvent* event)
{
    for (TfrTabG* grid : {m_types, m_groups})
        CloseDroppingRefused(*grid);
    try {
        WriteFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    } catch (const Error&) {
    }
    QWidget::closeEvent(event);
}

} // namespace qel
