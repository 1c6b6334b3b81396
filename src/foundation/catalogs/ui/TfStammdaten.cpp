/*
 * Edits the program's catalogs in one window: each entry of catalogPages() gets a checkable tool
 * button, and one shared TfrTabG frame shows the table of the page at m_current. Every
 * page-dependent step reads the page through page(), so tab changes only move m_current. A change
 * goes leaveTab (write pending rows, then reload the main module's lists) and then openTab (reset
 * the frame's extra buttons, then open the page's select). CloseDataset refusing to write is
 * turned into Abort, which callers swallow so the user stays on the unsaved tab. On the bank tab a
 * menu runs the file import or the template reset, and during an import a read-only log replaces
 * the grid.
 */
#include "foundation/catalogs/ui/TfStammdaten.h"

#include "foundation/catalogs/BankFile.h"
#include "foundation/catalogs/CatalogPages.h"
#include "foundation/catalogs/ui/TfGemarkungsaetze.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/sql/SqlHelpers.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("STAMMDATEN");
// Button i goes to row i / 6 and column i % 6; for example, index 8 lands in row 1, column 2.
constexpr int TabsPerLine = 6;
constexpr int LogLines = 101;  // the import log is cleared after this many lines

} // namespace

TfStammdaten::TfStammdaten(TDM& dm, const TStorage* settings, GridLayoutStore* layouts, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_settings(settings), m_layouts(layouts)
{
    setObjectName(QStringLiteral("fStammdaten"));
    setWindowTitle(QStringLiteral("Stammdaten (Kataloge)"));
    resize(900, 600);

    // The template connection starts from the main template database's name, and Set_DB_Params
    // completes the remaining parameters; BankResetClick uses it unless setTemplateDatabase
    // replaces it.
    m_template.database = m_dm.state().names.SDB_T_DATABASE_NAME;
    m_dm.Set_DB_Params(m_template);

    // The tabs are buttons in several lines.
    auto* tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("TabControl"));
    auto* tabLayout = new QGridLayout(tabBar);
    tabLayout->setContentsMargins(2, 2, 2, 2);
    tabLayout->setSpacing(2);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    const auto& pages = catalogPages();
    for (int i = 0; i < int(pages.size()); ++i) {
        auto* b = new QToolButton(tabBar);
        b->setText(pages[size_t(i)].caption);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button id is the page index, so idClicked hands selectTab the catalogPages() index
        // directly.
        m_tabs->addButton(b, i);
        tabLayout->addWidget(b, i / TabsPerLine, i % TabsPerLine);
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) {
        // The exclusive group has already checked the clicked button, so a refused change checks
        // the current tab's button again.
        if (!selectTab(id))
            tabButton(m_current)->setChecked(true);
    });

    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frStammDaten"));
    m_frame->setLayoutStore(m_layouts);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar);
    layout->addWidget(m_frame, 1);
    layout->addWidget(m_memo, 1);

    m_listAction = m_frame->AddPrintMenuItem(QStringLiteral("Liste"), QStringLiteral("Liste drucken"), [this] {
        // The report is printed only with a printer installed and an open dataset; the report name
        // is the current tab's.
        if (m_listPrinter && m_frame->CD().isOpen())
            m_listPrinter(m_frame->CD(), Listname());
    });
    m_listAction->setCheckable(false);
    // The entry stays disabled until setListPrinter installs a non-empty printer.
    m_listAction->setEnabled(false);

    m_bankMenu = new QMenu(this);
    m_importAction = m_bankMenu->addAction(QStringLiteral("Import der aktuellen Bankdaten aus Textdatei"));
    m_resetAction = m_bankMenu->addAction(QStringLiteral("Bankdaten löschen und Vorgaben laden"));
    connect(m_importAction, &QAction::triggered, this, &TfStammdaten::BankImportClick);
    connect(m_resetAction, &QAction::triggered, this, &TfStammdaten::BankResetClick);

    connect(m_frame->Grid(), &QAbstractItemView::doubleClicked, this, [this] { GridDblClick(); });
    // A catalog with a drawn key gets it with the new row; nobody types it.
    m_frame->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        // page() is read at insert time, so the key comes from the procedure of whichever tab is
        // open; tabs with an empty keyProcedure leave the key to the user.
        const CatalogPage& p = page();
        if (!p.keyProcedure.isEmpty())
            set.setValue(p.keyField, GetIBSQLResult(m_dm.IB(), QStringLiteral("ID"), QStringLiteral("select ID from ") + p.keyProcedure));
    });

    tabButton(0)->setChecked(true);
    // An Abort while opening the first tab is dropped silently, while an Error is shown; the
    // window is built either way.
    try {
        openTab();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    ReadFormKoord(m_dm.IB(), FormKey, m_dm.state().CurrentUser, *this);
}

TfStammdaten::~TfStammdaten() = default;

void TfStammdaten::setListPrinter(ListPrinter printer)
{
    m_listPrinter = std::move(printer);
    // Passing an empty function disables the entry again.
    m_listAction->setEnabled(bool(m_listPrinter));
}

QAbstractButton* TfStammdaten::tabButton(int index) const
{
    return m_tabs->button(index);
}

const CatalogPage& TfStammdaten::page() const
{
    // at() throws for an index outside the page list; selectTab range-checks an index before it
    // becomes m_current.
    return catalogPages().at(size_t(m_current));
}

QString TfStammdaten::DSName() const { return page().table; }
QString TfStammdaten::mn() const { return page().module; }
QString TfStammdaten::Listname() const { return page().listReport; }

void TfStammdaten::openTab()
{
    QToolButton* all = m_frame->UB(1);
    QToolButton* banks = m_frame->UB(2);
    // Both extra buttons are hidden and the bank menu detached on every open, and then only the
    // current page sets up its own.
    all->hide();
    banks->hide();
    banks->setMenu(nullptr);
    // Abort here means the frame's pending changes could not be written; callers catch it and keep
    // the tab as it is.
    if (!m_frame->CloseDataset())
        throw Abort();

    const CatalogPage& p = page();
    if (p.table == QLatin1String("T_ORTE")) {
        // The button toggles setAllPlaces, and its checked state is restored from m_allPlaces each
        // time the places tab opens.
        m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Alle Orte anzeigen"),
                         [this] { setAllPlaces(m_frame->UB(1)->isChecked()); });
        all->setCheckable(true);
        all->setChecked(m_allPlaces);
    }
    if (p.table == QLatin1String("T_BANKEN"))
        m_frame->setupUB(2, QStringLiteral("Bankdaten"), QStringLiteral("Bankdaten importieren oder Vorgaben laden"),
                         {}, m_bankMenu);

    // The statement and its parameters come from the page, the settings' federal states and the
    // all-places flag.
    const CatalogSelect select = catalogSelect(p, m_settings, m_allPlaces);
    OpenIBBound(*m_frame, select.sql, select.params, p.table, p.module, m_dm.state().CurrentUser, m_dm.IB());
}

void TfStammdaten::leaveTab()
{
    // The lists are reloaded only after a successful close, so they see the rows just written.
    if (!m_frame->CloseDataset())
        throw Abort();
    const QString table = page().table;
    // Without settings the place list is not reloaded.
    if (table == QLatin1String("T_ORTE") && m_settings)
        m_dm.Load_PLZOrtList(*m_settings);
    else if (table == QLatin1String("T_BANKEN"))
        m_dm.LoadBanken();
}

bool TfStammdaten::selectTab(int index)
{
    // An index outside the page list changes nothing and reports failure.
    if (index < 0 || index >= int(catalogPages().size()))
        return false;
    try {
        // Choosing the current tab again skips leaveTab and just reopens it, which reloads its
        // rows.
        if (index != m_current)
            leaveTab();
        m_current = index;
        tabButton(index)->setChecked(true);
        openTab();
        return true;
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    return false;
}

void TfStammdaten::setAllPlaces(bool all)
{
    // The flag is stored even on other tabs and takes effect the next time the places tab opens.
    m_allPlaces = all;
    if (page().table != QLatin1String("T_ORTE"))
        return;
    // Keeps the button in step when the slot is called from outside the button.
    m_frame->UB(1)->setChecked(all);
    try {
        openTab();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfStammdaten::GridDblClick()
{
    if (page().table != QLatin1String("T_GEMARKUNG"))
        return;
    RecordSet& set = m_frame->CD();
    // A double click needs an open set with a current row and a non-empty district.
    if (!set.isOpen() || set.currentRow() < 0)
        return;
    try {
        const QString district = set.value(QStringLiteral("GEMARKUNG")).toString();
        if (district.isEmpty())
            return;
        // The district must be in the database before its rates can refer to it.
        if (!m_frame->ApplyPendingUpdates())
            return;
        // Refresh may move the cursor, so the row of the same district is located again
        // afterwards.
        if (!m_frame->Refresh())
            return;
        set.locate(QStringLiteral("GEMARKUNG"), district);
        set.edit();

        // The dialog lives on the stack for this call; tests can supply m_ratesRunner to drive it,
        // otherwise it runs modally.
        TfGemarkungsaetze rates(m_dm.IB(), m_dm.state().CurrentUser, m_dm.state().gjahr, m_layouts, this);
        rates.aGemarkung = district;
        if (m_ratesRunner)
            m_ratesRunner(rates);
        else
            rates.exec();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfStammdaten::BankImportClick()
{
    // Each step can stop the import: the warning, the file choice and the write of pending rows;
    // stopping changes nothing.
    if (!prompter().confirm(QStringLiteral("Nur für Service-Zwecke!\nEs werden alle Bankdaten überschrieben!\n"
                                           "Setzt spezielle Importdatei voraus!\nAusführen?")))
        return;
    const std::optional<QString> file = prompter().chooseOpenFile(
        QStringLiteral("Bankleitzahlendatei öffnen"), {}, QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
    if (!file)
        return;
    if (!m_frame->CloseDataset())
        return;

    m_frame->hide();
    m_memo->clear();
    m_memo->show();
    int shown = 0;
    bool imported = false;
    try {
        WaitCursor wait;
        ImportBankFile(m_dm.IB(), *file, [&](int, const QString& line) {
            if (++shown > LogLines) {
                m_memo->clear();
                shown = 1;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            m_memo->appendPlainText(line);
        }, [](int banks) { return prompter().confirm(FewBanksQuestion(banks)); });
        // Only reached when ImportBankFile returned normally, so declining or failing skips the
        // list reload.
        imported = true;
    } catch (const Abort&) {
        // "Nein": the banks stay as they were.
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    // The grid comes back in every case, and the tab is reopened because its dataset was closed
    // for the import.
    m_memo->hide();
    m_memo->clear();
    m_frame->show();
    try {
        if (imported)
            m_dm.LoadBanken();
        openTab();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfStammdaten::BankResetClick()
{
    if (!SetTemplate_Accepted())
        return;
    if (!m_frame->CloseDataset())
        return;
    // A failed reset is reported, but the tab is still reopened so the grid is not left without
    // data.
    try {
        WaitCursor wait;
        ResetBanksFromTemplate(m_dm.IB(), m_template);
        m_dm.LoadBanken();
    } catch (const Error& e) {
        prompter().error(e.message());
    }
    try {
        openTab();
    } catch (const Abort&) {
    } catch (const Error& e) {
        prompter().error(e.message());
    }
}

void TfStammdaten::closeEvent(QCloseEvent* event)
{
    // A change the database refused was reported; it is not offered again.
    CloseDroppingRefused(*m_frame);
    // The position is stored on every close, after the frame's dataset has been closed.
    WriteFormKoord(m_dm.IB(), FormKey, m_dm.state().CurrentUser, *this);
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace qel
