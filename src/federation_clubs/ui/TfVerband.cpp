/*
 * The federation's master dialog over the T_VERBAND rows, with general and finance fields, board
 * and office grids and, in the federation edition, a billing page holding the form sets and the
 * clubs' billing basis as sub-pages. A PageSwitch routes every tab change through leavePage and
 * enterPage: person grids are loaded on entering and closed on leaving, the billing page is
 * entered and left, and a page that cannot be left keeps the user on it. save leaves all pages,
 * posts and applies the row and only then closes; abort drops the input and closes whatever
 * leaving returns; closing the window always goes through abort. Person rows are edited in
 * TfVBPersonMask and written to the database at once.
 */
#include "federation_clubs/ui/TfVerband.h"

#include "federation_clubs/BoardRules.h"
#include "federation_clubs/ClubHandOver.h"
#include "federation_clubs/FormSets.h"
#include "federation_clubs/SpreadsheetExport.h"
#include "exchange/ui/TfXLSImport.h"
#include "reports/TableExports.h"
#include "federation_clubs/ui/ClubBasisPage.h"
#include "federation_clubs/ui/FederationBillingPage.h"
#include "federation_clubs/ui/FormSetPage.h"
#include "federation_clubs/ui/TfVBPersonMask.h"

#include "foundation/app/AppContext.h"
#include "reports/ClubLists.h"
#include "reports/MasterSheets.h"
#include "reports/ParcelLists.h"
#include "reports/TQELR.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/forms/PageSwitch.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "payments/bank/BankLookup.h"
#include "payments/ui/TfrBLZBankG.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

QFormLayout* formLayout()
{
    auto* layout = new QFormLayout;
    // Fields widen with the dialog instead of keeping their size hint.
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return layout;
}

std::unique_ptr<RecordSet> readFederationRows(AppContext& context)
{
    // Every federation row, ordered by key; FormActivate then locates the one asked for by m_idVb.
    return CreateIBClientDataSet(context.mainDatabase(), QStringLiteral("select * from T_VERBAND order by ID_VB"), {},
                                 QStringLiteral("T_VERBAND"));
}

} // namespace

TfVerband::TfVerband(AppContext& context, int idVb, QWidget* parent)
    : RecordForm(context, readFederationRows(context), QStringLiteral("Verband"), QStringLiteral("TfVerband"), parent),
      m_idVb(idVb), m_set(m_binding->dataset())
{
    // An empty tax liability is stored as "not liable".
    m_set.addHook(RecordSet::Event::BeforePost, [](RecordSet& set) {
        // Runs before every post, so a blank or whitespace-only tax liability is stored as "N".
        if (set.value(QStringLiteral("STPFLICHT")).toString().trimmed().isEmpty())
            set.setValue(QStringLiteral("STPFLICHT"), QStringLiteral("N"));
    });
    // A new row gets key 1 and "N" before the user sees it.
    m_set.addHook(RecordSet::Event::AfterInsert, [](RecordSet& set) {
        // The program works with the federation of key 1.
        set.setValue(QStringLiteral("ID_VB"), 1);
        set.setValue(QStringLiteral("STPFLICHT"), QStringLiteral("N"));
    });
    buildUi();
}

// --- Layout --------------------------------------------------------------------------------------

void TfVerband::buildUi()
{
    auto* menu = new QMenuBar(this);
    menu->addMenu(buildListMenu());
    QMenu* data = menu->addMenu(QStringLiteral("Daten-Export/Import"));
    QMenu* exports = data->addMenu(QStringLiteral("Export ..."));
    m_exportClubs = exports->addAction(QStringLiteral("Vereine"), this, &TfVerband::exportClubs);
    m_exportParcels = exports->addAction(QStringLiteral("Flurstücke"), this, &TfVerband::exportParcels);
    // The import is opened with "VB" as its level.
    data->addAction(QStringLiteral("Import"), this, [this] { OpenXlsImport(m_context, QStringLiteral("VB"), this); });

    m_pages->setObjectName(QStringLiteral("PC1"));
    addPage(buildGeneralPage(), QStringLiteral("Allgemein"));
    addPage(buildFinancePage(), QStringLiteral("Finanzdaten"));
    m_board = buildPersonGrid(true);
    addPage(m_board, QStringLiteral("Vorstand"));
    m_office = buildPersonGrid(false);
    addPage(m_office, QStringLiteral("Geschäftsstelle"));

    // The billing page: prices, settings and insurance conditions per year, and the form sets.
    m_billing = new FederationBillingPage(m_context, [this] { return federationKey(); }, this);
    // dialogRunner is read when a dialog runs, not now, so a runner set after construction still
    // applies; without one the dialog runs with exec.
    m_billing->dialogRunner = [this](QDialog& d) { return dialogRunner ? dialogRunner(d) : d.exec(); };
    m_billingPages = m_billing->pages();
    m_formSets = new FormSetPage(FormSetLevel::Federation, m_context, *m_binding, [this] { return federationKey(); });
    m_formSets->dialogRunner = [this](QDialog& d) { return dialogRunner ? dialogRunner(d) : d.exec(); };
    // The sub-page host calls these on entering and leaving the sub-page; a false leave keeps the
    // user on the form sets.
    m_billing->addSubPage(m_formSets, QStringLiteral("Rechnungsform"), [this] { m_formSets->enter(); },
                          [this] { return m_formSets->leave(); });
    // What every club reported for the page's year: the basis of "Solldaten für Verein ermitteln".
    m_basis = new ClubBasisPage(m_context, {}, [this] { return m_billing->year(); });
    m_billing->addSubPage(m_basis, QStringLiteral("Abrechnungsgrundlagen der Vereine"), [this] { m_basis->enter(); },
                          [this] { return m_basis->leave(); });
    // In the club edition the billing page is built but never becomes a tab, so the page switch
    // never enters or leaves it.
    if (m_context.state().vVerband)
        addPage(m_billing, QStringLiteral("Vereins-Abrechnung"));
    else
        m_billing->hide();  // the club edition bills no clubs
    // Leaving a tab can be refused; entering loads the new tab's data.
    m_pageSwitch = new PageSwitch(m_pages, [this](int from, int) { return leavePage(from); },
                                  [this](int to) { enterPage(to); });

    auto* bar = new QWidget;
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_masterSheet = new QPushButton(QStringLiteral("Stammblatt"));
    m_masterSheet->setToolTip(QStringLiteral("Druckt ein Stammblatt des Vereins aus"));
    // Without the report module the sheet cannot be printed, so the button is disabled.
    m_masterSheet->setEnabled(m_context.reports() != nullptr);
    connect(m_masterSheet, &QPushButton::clicked, this, [this] {
        // The sheet reads the saved federation row; input not saved yet stays in the form.
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { Print_Stammblatt_VB(*reports); }, m_context.prompter());
    });
    m_save = new QPushButton(QStringLiteral("Speichern"));
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    // An icon-only button; the tooltip carries its name.
    m_abort = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString());
    m_abort->setObjectName(QStringLiteral("BitBtn2"));
    m_abort->setToolTip(QStringLiteral("Abbrechen"));
    // None of the three buttons reacts to Return in a field.
    for (QPushButton* b : {m_masterSheet, m_save, m_abort})
        b->setAutoDefault(false);
    buttons->addWidget(m_masterSheet);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_abort);
    // save's result is not needed here: on failure the dialog simply stays open.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_abort, &QPushButton::clicked, this, &TfVerband::abort);
    layOut(nullptr, bar);
    layout()->setMenuBar(menu);
}

QMenu* TfVerband::buildListMenu()
{
    auto* menu = new QMenu(QStringLiteral("Listen"), this);
    // An entry printing with the report module.
    auto add = [this](QMenu* m, const QString& caption, std::function<void(TQELR&)> print) {
        QAction* action = m->addAction(caption);
        action->setEnabled(print && m_context.reports());
        if (print)
            connect(action, &QAction::triggered, this, [this, print] {
                if (TQELR* reports = m_context.reports())
                    runGuarded([&] { print(*reports); }, m_context.prompter());
            });
    };
    // Each width, "S" or "B", gets its own submenu with active ("A") and virtual ("V") clubs.
    for (const auto& [caption, format] : {std::pair{"&Vereine m. 1.Vors. (schmal) ...", "S"},
                                          std::pair{"&Vereine m. 1.Vors. (breit) ...", "B"}}) {
        QMenu* s = menu->addMenu(QString::fromUtf8(caption));
        const QString f = QString::fromLatin1(format);
        add(s, QStringLiteral("Aktive Vereine"), [f](TQELR& r) { Print_Vereinsliste(r, f, QStringLiteral("A"), {}); });
        add(s, QStringLiteral("Virtuelle Vereine"), [f](TQELR& r) { Print_Vereinsliste(r, f, QStringLiteral("V"), {}); });
    }
    add(menu, QStringLiteral("Vereine- Mitgl.-Parzellen"), [](TQELR& r) { Print_Vereine_Mitgl_Parz(r, {}); });
    add(menu, QStringLiteral("Vereinsvorsitzende (nur 1. Vors.)"),
        [](TQELR& r) { Print_Vereinsvorsitzende(r, QStringLiteral("1"), {}); });
    add(menu, QStringLiteral("Vereinsvorsitzende (alle)"), [](TQELR& r) { Print_Vereinsvorsitzende(r, {}, {}); });
    QMenu* nonProfit = menu->addMenu(QStringLiteral("Vereine m. Datum Steuerliche/Kleingärtn. Gemeinnützigkeit ..."));
    // The order codes V, DS and DK are passed to the report as they stand.
    for (const auto& [caption, order] : {std::pair{"sortiert nach Verein", "V"}, std::pair{"sortiert nach Datum Steuerl. Gem.", "DS"},
                                         std::pair{"sortiert nach Datum Kleingärtn. Gem.", "DK"}}) {
        const QString o = QString::fromLatin1(order);
        add(nonProfit, QString::fromUtf8(caption), [o](TQELR& r) { Print_Vereine_SteuerGM(r, o); });
    }
    add(menu, QStringLiteral("&Flurstücke"), [](TQELR& r) { Print_Flurstuecke(r, {}); });
    add(menu, QStringLiteral("&Verpächter"), [](TQELR& r) { Print_Verpaechter(r, {}); });
    add(menu, QStringLiteral("&Leerstand pro Verein"), [](TQELR& r) { Print_Leerstand(r, {}); });
    add(menu, QStringLiteral("Flächen pro &Klasse"), [](TQELR& r) { Print_Klassenfl(r); });
    QMenu* attendance = menu->addMenu(QStringLiteral("&Anwesenheitsliste Vereine ..."));
    for (const auto& [caption, lines, sort] :
         {std::tuple{"Unterschriften &einzeilig, sortiert n. Verein", 1, ""},
          std::tuple{"Unterschriften &zweizeilig, sortiert n. Verein", 2, ""},
          std::tuple{"Unterschriften &einzeilig, sortiert n. VNR", 1, "VNR"},
          std::tuple{"Unterschriften &zweizeilig, sortiert n. VNR", 2, "VNR"}}) {
        // Copied into plain locals because the lambda captures them; structured bindings cannot be
        // captured before C++20.
        const int l = lines;
        const QString so = QString::fromLatin1(sort);
        add(attendance, QString::fromUtf8(caption), [l, so](TQELR& r) { Print_Anwesenheit_VE(r, 0, l, so); });
    }
    return menu;
}

QWidget* TfVerband::buildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabAllgemein"));
    auto* columns = new QHBoxLayout(page);
    QFormLayout* left = formLayout();
    QFormLayout* right = formLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    FormFields l(*m_binding, left);
    l.text(QStringLiteral("Verband (Kurzbez.):"), QStringLiteral("VERBAND"));
    l.text(QStringLiteral("Name:"), QStringLiteral("NAME"));
    l.text(QStringLiteral("Zusatz:"), QStringLiteral("ZUSATZ"));
    l.text(QStringLiteral("Straße:"), QStringLiteral("STRASSE"));
    auto* places = l.frame(new TfrPLZ_Ort1, QStringLiteral("PLZ"), QStringLiteral("ORT"));
    if (TDM* dm = m_context.dataModule())
        places->setPlaces(*dm, m_context.settings());
    l.text(QStringLiteral("Homepage:"), QStringLiteral("INET"));

    FormFields r(*m_binding, right);
    r.text(QStringLiteral("Steuernr.:"), QStringLiteral("STEUERNR"));
    r.text(QStringLiteral("Finanzamt:"), QStringLiteral("FINANZAMT"));
    r.check(QStringLiteral("Verband steuerpflichtig"), QStringLiteral("STPFLICHT"));
    r.text(QStringLiteral("Zeitungs-Bezugsnr.:\n( Verband )"), QStringLiteral("ZBNR1"));
    r.integer(QStringLiteral("Zähler f. autom.\nAnlagennummer"), QStringLiteral("ANLNR"));
    // Accepts up to 999999, although federationKey uses 1 for any value of 0 or below.
    r.integer(QStringLiteral("ID_VB:"), QStringLiteral("ID_VB"), 0, 999999)
        ->setToolTip(QStringLiteral("Nr. des Verbandes, kann nur 1 sein, d.h. es wird nur ein Verband unterstützt"));
    return page;
}

QWidget* TfVerband::buildFinancePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabFinanzdaten"));
    auto* layout = new QVBoxLayout(page);
    const QString titles[] = {QStringLiteral("Bank 1 (für Vereins-Rechnungen)"), QStringLiteral("Bank 2  (informatives Feld)"),
                              QStringLiteral("Bank 3 (informatives Feld)")};
    // One account below the other: side by side the three frames would not fit on a screen.
    auto* banks = new QVBoxLayout;
    // n runs 1 to 3, titles are indexed by n-1, and BankFields::numbered(n) binds the frame to
    // that bank's fields.
    for (int n = 1; n <= 3; ++n) {
        auto* box = new QGroupBox(titles[n - 1]);
        auto* boxLayout = new QVBoxLayout(box);
        auto* frame = new TfrBLZBankG;
        frame->setObjectName(QStringLiteral("frBank%1").arg(n));
        frame->setIbanCompact(true);
        // The bank lookup comes from the data module when there is one, otherwise straight from
        // the main database.
        if (TDM* dm = m_context.dataModule())
            frame->setBanks(*dm);
        else
            frame->setBanks(m_context.mainDatabase(), {});
        frame->bind(*m_binding, BankFields::numbered(n));
        // Every button inside the frame loses auto-default, so Return in an account field presses
        // none of them.
        for (QPushButton* button : frame->findChildren<QPushButton*>())
            button->setAutoDefault(false);
        boxLayout->addWidget(frame);
        banks->addWidget(box);
        // The list order is the bank number: bankFrame(n) reads element n-1.
        m_banks << frame;
    }
    layout->addLayout(banks);
    QFormLayout* form = formLayout();
    FormFields f(*m_binding, form);
    f.text(QStringLiteral("Gläubiger-ID:"), QStringLiteral("GLAEUBIGER_ID"));
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

TfrTabG* TfVerband::buildPersonGrid(bool board)
{
    auto* grid = new TfrTabG;
    grid->setObjectName(board ? QStringLiteral("frTabVorst") : QStringLiteral("frTabGst"));
    grid->setLayoutStore(&m_context.layouts());
    grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Button 1 toggles the archive view and reloads the grid.
    QToolButton* archive = grid->setupUB(1, QString(), QStringLiteral("Archivdaten"), [this, board] { loadPersons(board); });
    archive->setCheckable(true);
    archive->setIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    // Button 2 starts checked, matching enterPage, which sets the active-only mode on every visit.
    QToolButton* active = grid->setupUB(
        2, QStringLiteral("AK"),
        board ? QStringLiteral("Nur aktive Vorstandsmitglieder") : QStringLiteral("Nur aktive GS-Mitglieder"),
        [this, board] { board ? boardActiveClick() : officeActiveClick(); });
    active->setCheckable(true);
    active->setChecked(true);
    // The navigator's insert no longer inserts in the grid itself but opens the person dialog
    // through newPerson.
    grid->takeNavigatorAction(QStringLiteral("insert"), this, [this, board] { newPerson(board); });
    grid->setEditedByForm([this, board] { editPerson(board); });
    // Every new person row belongs to this federation and starts active ("J").
    grid->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        set.setValue(QStringLiteral("ID_VB"), federationKey());
        set.setValue(QStringLiteral("AKTIV"), QStringLiteral("J"));
    });
    return grid;
}

QWidget* TfVerband::page(Page p) const
{
    switch (p) {
    // The first two pages are found by tab index, the others by their widget, since the billing
    // tab exists only in the federation edition.
    case Allgemein: return m_pages->widget(0);
    case Finanzdaten: return m_pages->widget(1);
    case Vorstand: return m_board;
    case Geschaeftsstelle: return m_office;
    case VereinsAbrechnung: return m_billing;
    }
    return nullptr;
}

TfrBLZBankG* TfVerband::bankFrame(int n) const
{
    // Numbers outside 1 to 3 give null rather than an out-of-range access.
    return n >= 1 && n <= m_banks.size() ? m_banks.at(n - 1) : nullptr;
}

int TfVerband::federationKey() const
{
    const int key = m_set.value(QStringLiteral("ID_VB")).toInt();
    // An empty, zero or negative key counts as 1, the same key a new row receives.
    return key > 0 ? key : 1;
}

// --- Activation ----------------------------------------------------------------------------------

void TfVerband::FormActivate()
{
    // Shows the first tab without running leave or enter for it.
    m_pageSwitch->showQuietly(0);
    if (m_idVb > 0)
        m_set.locate(QStringLiteral("ID_VB"), m_idVb);
    // With no row at all the user starts a new one; the AfterInsert hook gives it key 1.
    if (m_set.isEmpty()) {
        // The user enters the federation's data from scratch.
        m_set.append();
    } else if (!m_set.isEditing()) {
        m_binding->edit();
    }
    const QString blz = m_set.value(QStringLiteral("BLZ1")).toString().trimmed();
    // BIC1 is looked up from BLZ1 only when it is empty and a bank code exists; a failed lookup
    // leaves it empty without a message.
    if (m_set.value(QStringLiteral("BIC1")).toString().trimmed().isEmpty() && !blz.isEmpty()) {
        try {
            const QString bic = GetBICFromBLZ(m_context.mainDatabase(), blz);
            if (!bic.isEmpty())
                m_binding->setValue(QStringLiteral("BIC1"), bic);
        } catch (const Error&) {
            // Without the bank list the BIC stays empty.
        }
    }
    for (int n = 1; n <= 3; ++n) {
        const QString field = QStringLiteral("IBAN%1").arg(n);
        const QString iban = m_set.value(field).toString();
        // Written only when CompactIban changes the text, so an IBAN already in that form leaves
        // the row unmodified.
        if (!iban.isEmpty() && CompactIban(iban) != iban)
            m_binding->setValue(field, CompactIban(iban));
    }
}

// --- Saving and closing --------------------------------------------------------------------------

bool TfVerband::leaveAll()
{
    // Current page first, then both grids, then the form sets; the && stops at the first part that
    // refuses, leaving the rest untouched.
    return leavePage(m_pageSwitch->current()) && m_board->CloseDataset() && m_office->CloseDataset() && m_formSets->leave();
}

bool TfVerband::save()
{
    // Nothing is posted while a page still holds data it could not write.
    if (!leaveAll())
        return false;
    // A row that cannot be written keeps the form open with its message, so nothing typed is lost.
    if (!m_binding->post())
        return false;
    // A row the database refuses goes back into edit, so the user can correct it and save again.
    if (!ApplyCDSUpdates(&m_set)) {
        m_binding->edit();
        return false;
    }
    // Set before done so closeEvent lets the close through.
    m_finished = true;
    QDialog::done(QDialog::Accepted);
    return true;
}

void TfVerband::dropInput()
{
    // Only a row in edit has input to drop.
    if (m_set.isEditing())
        RecordForm::dropInput();
}

void TfVerband::abort()
{
    dropInput();
    // The result of leaving is ignored: abort closes the dialog even when a page could not write
    // its data.
    leaveAll();
    m_finished = true;
    QDialog::done(QDialog::Rejected);
}

void TfVerband::reject()
{
    // Escape takes the same path as the cancel button.
    abort();
}

void TfVerband::closeEvent(QCloseEvent* event)
{
    // A close that save or abort did not start is turned into abort, which sets m_finished and
    // closes with Rejected.
    if (!m_finished) {
        event->ignore();
        abort();
        return;
    }
    QDialog::closeEvent(event);
}

// --- Pages ---------------------------------------------------------------------------------------

bool TfVerband::leavePage(int index)
{
    // Only the grids and the billing page have something to write; every other page can always be
    // left.
    QWidget* w = m_pages->widget(index);
    if (w == m_board)
        return m_board->CloseDataset();
    if (w == m_office)
        return m_office->CloseDataset();
    if (w == m_billing)
        return m_billing->leave();
    return true;
}

void TfVerband::enterPage(int index)
{
    QWidget* w = m_pages->widget(index);
    if (w == m_board) {
        // Each visit starts with only active members shown, whatever the button showed when the
        // page was left.
        VAktivMode = true;
        m_board->UB(2)->setChecked(true);
        loadPersons(true);
    } else if (w == m_office) {
        GAktivMode = true;
        m_office->UB(2)->setChecked(true);
        loadPersons(false);
    } else if (w == m_billing) {
        m_billing->enter();
    }
}

// --- Board and office ----------------------------------------------------------------------------

void TfVerband::loadPersons(bool board)
{
    TfrTabG* grid = board ? m_board : m_office;
    const bool activeOnly = board ? VAktivMode : GAktivMode;
    // A failed load is shown through the prompter instead of escaping the slot.
    runGuarded(
        [&] {
            // The grid is opened with the federation's key as its one parameter, its own table and
            // layout key, and the current user.
            OpenIBBound(*grid, board ? FederationBoardSql(activeOnly) : FederationOfficeSql(activeOnly),
                        {federationKey()}, board ? QStringLiteral("T_VB_VORSTAND") : QStringLiteral("T_VB_GSTELLE"),
                        board ? QStringLiteral("VB_VORST") : QStringLiteral("VB_GSTELLE"), m_context.state().CurrentUser,
                        m_context.mainDatabase());
        },
        m_context.prompter());
}

void TfVerband::boardActiveClick()
{
    // The mode follows button 2, and the archive button is unchecked before reloading.
    VAktivMode = m_board->UB(2)->isChecked();
    m_board->UB(1)->setChecked(false);
    loadPersons(true);
}

void TfVerband::officeActiveClick()
{
    GAktivMode = m_office->UB(2)->isChecked();
    m_office->UB(1)->setChecked(false);
    loadPersons(false);
}

void TfVerband::newPerson(bool board)
{
    TfrTabG* grid = board ? m_board : m_office;
    // No second dialog while one is open, and no insert into a grid that is not loaded.
    if (m_dialogOpen || !grid->CD().isOpen())
        return;
    // A refused append is shown and no dialog opens.
    if (!runGuarded([&] { grid->CD().append(); }, m_context.prompter()))
        return;
    editPerson(board);
}

void TfVerband::editPerson(bool board)
{
    TfrTabG* grid = board ? m_board : m_office;
    RecordSet& rows = grid->CD();
    // Without a current row there is nothing to edit.
    if (!rows.isOpen() || rows.currentRow() < 0)
        return;
    // When runRowDialog returns false nothing is written and the grid is not reloaded.
    if (!runRowDialog(rows, m_dialogOpen, m_context.prompter(), [&] {
            TfVBPersonMask dialog(board ? TfVBPersonMask::Kind::Board : TfVBPersonMask::Kind::Office, m_context, rows,
                                  m_context.dialogParent());
            dialog.FormActivate();
            return dialogRunner ? dialogRunner(dialog) : dialog.exec();
        }))
        return;
    // Written at once; a row the database refuses is shown and dropped again.
    if (!grid->ApplyPendingUpdates())
        rows.cancelUpdates();
    // Reloaded so the grid shows the rows as now stored, filtered by the active mode.
    loadPersons(board);
}

void TfVerband::newBoardMember() { newPerson(true); }
void TfVerband::editBoardMember() { editPerson(true); }
void TfVerband::newOfficeMember() { newPerson(false); }
void TfVerband::editOfficeMember() { editPerson(false); }

// --- Exports -------------------------------------------------------------------------------------

void TfVerband::exportClubs()
{
    // The clubs' bank accounts are in it.
    SpezTabOptions options;
    // Marks the export as holding bank data.
    options.holdsBankData = true;
    ExcelExport_SpezTab(m_context, ClubExportSql(), QStringLiteral("VEREINE.CSV"), options);
}

void TfVerband::exportParcels()
{
    // The parcels go out with the default export options.
    ExcelExport_SpezTab(m_context, ParcelExportSql(), QStringLiteral("FLURSTUECKE.CSV"));
}

} // namespace qel
