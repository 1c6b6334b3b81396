/*
 * Edits a two-level list definition in two grids: the upper one holds the entries of the chosen
 * list, and the lower one holds the accounts of the current entry. An after-scroll hook on the
 * entries reloads the accounts. Hooks write row changes: before-post draws an ID from the
 * generator, and after-post and after-delete queue the apply of pending updates so the grid can
 * finish its own step first. The buttons, and the first open of an empty list, close both grids,
 * run one step on the list tables in a unit of work, and reopen the entries. Closing goes through
 * done, which writes pending changes before storing the window position.
 */
#include "bookkeeping/ui/TfEALDef.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/TakenKeys.h"
#include "bookkeeping/ui/TfKtoAuswahl.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Key under which the window position is stored per user; read in the constructor and written in
// done.
const QString PlaceKey = QStringLiteral("EALDEF");

// The label is made without a parent; the layout it is added to takes it over.
QLabel* gridCaption(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TfEALDef::TfEALDef(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfEALDef"));
    setWindowTitle(QStringLiteral("Listendefinition für Einnahmen-Ausgaben-Überschussliste"));
    resize(900, 600);

    auto* choice = new QGroupBox(QStringLiteral("Auswahl der Liste:"));
    m_standard = new QRadioButton(QStringLiteral("Standard"));
    m_variant = new QRadioButton(QStringLiteral("Variante 1"));
    m_standard->setChecked(true);
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->addWidget(m_standard);
    choiceRow->addWidget(m_variant);
    choiceRow->addStretch();
    // Both buttons call one handler, which reads the checked button; clicking the list already
    // shown returns early there.
    connect(m_standard, &QRadioButton::clicked, this, [this] { rbVariante1Click(); });
    connect(m_variant, &QRadioButton::clicked, this, [this] { rbVariante1Click(); });

    m_entries = new TfrTabG;
    m_entries->setObjectName(QStringLiteral("frTab_LKopf"));
    m_entries->setLayoutStore(&m_context.layouts());
    m_entries->UB(1)->hide();
    m_entries->btPrint()->hide();
    RecordSet& entries = m_entries->CD();
    // Suppressed while openEntries is running, so opening the entries does not reload the accounts
    // for every row it passes; openEntries loads them once at its end.
    entries.addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) {
        if (!m_reopening)
            openAccounts();
    });
    // A new entry gets its ID from the generator G_ID_EAL just before posting; a row that already
    // has an ID keeps it.
    entries.addHook(RecordSet::Event::BeforePost, [this](RecordSet& rows) {
        if (rows.value(QStringLiteral("ID")).isEmpty())
            rows.setValue(QStringLiteral("ID"), GetIBSQLResult(books().FB(), QStringLiteral("ID"),
                                                               QStringLiteral("select next value for G_ID_EAL as ID from RDB$DATABASE")));
    });
    // Written and read again once the grid has finished its own step.
    entries.addHook(RecordSet::Event::AfterPost, [this](RecordSet&) {
        // entryPosted applies the change, reopens the entries and finds the posted row again;
        // queuing lets the grid leave its post step first.
        QMetaObject::invokeMethod(this, [this] { entryPosted(); }, Qt::QueuedConnection);
    });
    entries.addHook(RecordSet::Event::AfterDelete, [this](RecordSet&) {
        // The delete reaches the database only after the grid has finished deleting the row.
        QMetaObject::invokeMethod(this, [this] { m_entries->ApplyPendingUpdates(); }, Qt::QueuedConnection);
    });

    m_accounts = new TfrTabG;
    m_accounts->setObjectName(QStringLiteral("frTab_LPos"));
    m_accounts->setLayoutStore(&m_context.layouts());
    m_accounts->UB(1)->hide();
    m_accounts->btPrint()->hide();
    // Editing an account row opens the account picker instead of letting the user type.
    m_accounts->setEditedByForm([this] { frTab_LPosGridDblClick(); });
    // A new account row is filled with a fresh ID and the key of the current entry; see
    // accountInserted.
    m_accounts->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet&) { accountInserted(); });
    m_accounts->CD().addHook(RecordSet::Event::AfterDelete, [this](RecordSet&) {
        QMetaObject::invokeMethod(this, [this] { m_accounts->ApplyPendingUpdates(); }, Qt::QueuedConnection);
    });
    // An entry or an account the list has already is refused when typed or chosen.
    RefuseTakenKeys(entries, [this]() -> std::optional<UniqueKey> {
        // Without a bookkeeping module the key check gets a null database pointer.
        TDMBu* module = m_context.bookkeeping();
        // The table is taken from m_list when the check runs, so after a list switch keys are
        // checked against that list's table. Entries are unique by BEREICH, ART and POS.
        return UniqueKey{module ? &module->FB() : nullptr, EalTablesOf(m_list).entries,
                         {QStringLiteral("BEREICH"), QStringLiteral("ART"), QStringLiteral("POS")}, [](const RecordSet& row) {
                             return TakenKeyMessages::ListEntry(row.value(QStringLiteral("BEREICH")).toString(),
                                                                row.value(QStringLiteral("ART")).toString(),
                                                                row.value(QStringLiteral("POS")).toString());
                         }};
    });
    RefuseTakenKeys(m_accounts->CD(), [this]() -> std::optional<UniqueKey> {
        TDMBu* module = m_context.bookkeeping();
        // Accounts are unique by the entry's key plus KONTO, so one account may belong to several
        // entries. The message names only the account.
        return UniqueKey{module ? &module->FB() : nullptr, EalTablesOf(m_list).accounts,
                         {QStringLiteral("BEREICH"), QStringLiteral("ART"), QStringLiteral("POS"), QStringLiteral("KONTO")},
                         [](const RecordSet& row) {
                             return TakenKeyMessages::ListAccount(row.value(QStringLiteral("KONTO")).toString());
                         }};
    });

    m_save = new QPushButton(QStringLiteral("als Standard speichern"));
    m_save->setToolTip(QStringLiteral("Speichert die aktuelle Liste als Standard, der in anderen Jahren übernommen werden kann"));
    m_take = new QPushButton(QStringLiteral("gespeicherten Standard übernehmen"));
    m_take->setToolTip(QStringLiteral("Übernimmt vorher gespeicherten Standard"));
    m_restore = new QPushButton(QStringLiteral("Auslieferungszustand wiederherstellen"));
    m_restore->setToolTip(QStringLiteral("Übernimmt Vorgabedatei der QEL-Software als gültige Kontendefinitionen"));
    auto* close = new QPushButton(QStringLiteral("Schließen"));
    connect(m_save, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_take, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(close, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(gridCaption(QStringLiteral("Listen-Einträge")));
    topLayout->addWidget(m_entries, 1);
    auto* bottom = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(gridCaption(QStringLiteral("Zugehörige Konten")));
    bottomLayout->addWidget(m_accounts, 1);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    // Extra height is shared 3 to 2 between the entries and the accounts.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_take);
    buttons->addWidget(m_restore);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // The stored position for the current user is applied before formScale adjusts the window.
    RestoreFormKoord(m_context.mainDatabase(), PlaceKey, m_context.state().CurrentUser, *this);
    m_context.formScale(*this);
}

TfEALDef::~TfEALDef() = default;

TDMBu& TfEALDef::books() const
{
    return ConnectedBooks(m_context);
}

// Only the first show opens the data; a later show does not reload it.
void TfEALDef::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated)
        FormActivate();
}

void TfEALDef::FormActivate()
{
    // Set before opening, so a failed open is not retried on the next show.
    m_activated = true;
    runGuarded([this] { openEntries(true); }, m_context.prompter());
}

// The accounts close first. Because of the short-circuit, if they refuse (for example a pending
// change the database rejects), the entries stay open and false is returned.
bool TfEALDef::closeGrids()
{
    return m_accounts->CloseDataset() && m_entries->CloseDataset();
}

void TfEALDef::openEntries(bool offerStandard)
{
    const EalTables tables = EalTablesOf(m_list);
    // The flag is also reset on an exception before rethrowing, so the scroll hook is never left
    // switched off.
    m_reopening = true;
    try {
        m_entries->OpenIB(QStringLiteral("select K.* from %1 K order by K.BEREICH, K.ART, K.POS").arg(tables.entries),
                          tables.entries, QStringLiteral("EALDEF"), m_context.state().CurrentUser, books().FB());
    } catch (...) {
        m_reopening = false;
        throw;
    }
    m_reopening = false;
    // The offer is made only when asked for and the list is empty, and the user must answer Yes.
    // The reopen passes false, so the question is not repeated even if the saved standard is empty
    // too.
    if (offerStandard && m_entries->CD().rowCount() == 0
        && m_context.prompter().askYesNo(QStringLiteral("Es ist keine Listendefinition  vorhanden.\n"
                                                        "Wollen Sie die Standard-Definition übernehmen?"))
               == Prompter::Answer::Yes) {
        // If the grids refuse to close, the method returns with no account grid loaded.
        if (!closeGrids())
            return;
        runOnLists(TakeSavedEalStandard);
        openEntries(false);
        return;
    }
    openAccounts();
}

// EBENE is trimmed first; empty or "0" marks an area heading. For example "2" takes accounts,
// while " 0 " and "" do not.
bool TfEALDef::entryTakesAccounts() const
{
    const RecordSet& entries = m_entries->CD();
    if (!entries.isOpen() || entries.currentId() == 0)
        return false;
    const QString level = entries.value(QStringLiteral("EBENE")).toString().trimmed();
    return !level.isEmpty() && level != QLatin1String("0");
}

void TfEALDef::openAccounts()
{
    const RecordSet& entries = m_entries->CD();
    // When there is no usable current entry (grid closed, row being inserted, no current row, or
    // empty BEREICH or POS), the account grid is left as it is and only its navigator is disabled.
    if (!entries.isOpen() || entries.state() == RecordSet::State::Insert || entries.currentId() == 0
        || entries.value(QStringLiteral("BEREICH")).isEmpty() || entries.value(QStringLiteral("POS")).isEmpty()) {
        m_accounts->Navigator()->setEnabled(false);
        return;
    }
    const EalTables tables = EalTablesOf(m_list);
    // The left join adds the account TEXT for the business year and keeps accounts that have no
    // row in that year (TEXT is then null).
    const QString sql = QStringLiteral("select P.*, K.TEXT from %1 P left join T_KONTEN K on K.KONTO = P.KONTO and K.JAHR = ? "
                                       "where P.BEREICH = ? and P.ART = ? and P.POS = ? order by P.KONTO")
                            .arg(tables.accounts);
    db::Database& fb = books().FB();
    // ART is passed as a string, while BEREICH and POS are passed as the entry's values.
    const db::Params params{m_context.businessYear(), entries.value(QStringLiteral("BEREICH")),
                            entries.value(QStringLiteral("ART")).toString(), entries.value(QStringLiteral("POS"))};
    m_accounts->OpenIB(sql, tables.accounts, QStringLiteral("EALKTO"), m_context.state().CurrentUser, fb,
                       std::make_unique<SqlProvider>(fb, sql, params, tables.accounts));
    // Only positions take accounts; an area heading offers none.
    m_accounts->Navigator()->setEnabled(entryTakesAccounts());
}

// The ID is read before applying, because the reopen moves the cursor. If the apply fails, nothing
// is reopened. Otherwise the posted row is found again by its ID.
void TfEALDef::entryPosted()
{
    RecordSet& entries = m_entries->CD();
    const Value id = entries.value(QStringLiteral("ID"));
    if (!m_entries->ApplyPendingUpdates())
        return;
    runGuarded([&] {
        openEntries(false);
        m_entries->CD().locate(QStringLiteral("ID"), id);
    }, m_context.prompter());
}

// KONTO stays empty here; the queued picker fills it once the insert has settled.
void TfEALDef::accountInserted()
{
    RecordSet& accounts = m_accounts->CD();
    const RecordSet& entries = m_entries->CD();
    accounts.setValue(QStringLiteral("ID"), GetIBSQLResult(books().FB(), QStringLiteral("ID"),
                                                           QStringLiteral("select next value for G_ID_EAL as ID from RDB$DATABASE")));
    accounts.setValue(QStringLiteral("BEREICH"), entries.value(QStringLiteral("BEREICH")));
    accounts.setValue(QStringLiteral("ART"), entries.value(QStringLiteral("ART")));
    accounts.setValue(QStringLiteral("POS"), entries.value(QStringLiteral("POS")));
    // The account itself is chosen as by a double click, once the insert has settled.
    QMetaObject::invokeMethod(this, [this] { frTab_LPosGridDblClick(); }, Qt::QueuedConnection);
}

// Returns for a heading entry or a closed grid. It also returns when there is no current row,
// unless a row is being inserted, as after accountInserted.
void TfEALDef::frTab_LPosGridDblClick()
{
    RecordSet& accounts = m_accounts->CD();
    if (!accounts.isOpen() || !entryTakesAccounts())
        return;
    if (accounts.currentId() == 0 && accounts.state() != RecordSet::State::Insert)
        return;
    runGuarded([&] {
        accounts.edit();
        const QString kind = m_entries->CD().value(QStringLiteral("ART")).toString().trimmed();
        QString chosen;
        {
            TfKtoAuswahl picker(m_context, this);
            // The picker lists only accounts of the entry's ART in the business year, with the
            // row's current account preselected.
            picker.SQL = QStringLiteral("select * from T_KONTEN where ART = ? and JAHR = ? order by KONTO");
            picker.params = {kind, m_context.businessYear()};
            picker.skonto = accounts.value(QStringLiteral("KONTO")).toString().trimmed();
            // A set m_pickerRunner replaces the modal exec, so tests can choose without user
            // input.
            const int result = m_pickerRunner ? m_pickerRunner(picker) : picker.exec();
            if (result == QDialog::Accepted)
                chosen = picker.skonto;
        }
        // A cancelled picker or an empty choice cancels the row, which for a new row discards it.
        if (chosen.isEmpty()) {
            accounts.cancel();
            return;
        }
        accounts.setValue(QStringLiteral("KONTO"), chosen);
        // A failed post cancels the row and rethrows, so the error reaches runGuarded with the row
        // no longer in edit state.
        try {
            accounts.post();
        } catch (...) {
            accounts.cancel();
            throw;
        }
        // If the database refuses, the cached changes are discarded and the grid is not reopened.
        if (!m_accounts->ApplyPendingUpdates()) {
            accounts.cancelUpdates();
            return;
        }
        // The accounts are reloaded and the cursor is put on the account just chosen.
        openAccounts();
        m_accounts->CD().locate(QStringLiteral("KONTO"), chosen);
    }, m_context.prompter());
}

void TfEALDef::runOnLists(const std::function<void(db::Transaction&, EalList, bool)>& step)
{
    // The list shown and the vVerband flag are handed to the step, which runs in one transaction
    // of the bookkeeping database.
    const bool federation = m_context.state().vVerband;
    UnitOfWork::runReported(books().FB(), [&](db::Transaction& t) { step(t, m_list, federation); }, m_context.prompter());
}

void TfEALDef::rbVariante1Click()
{
    const EalList chosen = m_variant->isChecked() ? EalList::Variant1 : EalList::Standard;
    if (chosen == m_list)
        return;
    // If the grids refuse to close, the radio buttons are set back to the list still shown.
    if (!closeGrids()) {
        (m_list == EalList::Variant1 ? m_variant : m_standard)->setChecked(true);
        return;
    }
    m_list = chosen;
    runGuarded([this] { openEntries(true); }, m_context.prompter());
}

// The entries are reopened whether the user answers Yes or No. Only a refused close returns
// without reopening.
void TfEALDef::BitBtn1Click()
{
    if (m_context.prompter().askYesNo(QStringLiteral("Damit überschreiben Sie die Programmvorgaben mit der aktuellen Definition!\n"
                                                     "Diese Aktion kann nicht rückgängig gemacht werden!\nWeiter?"))
        == Prompter::Answer::Yes) {
        if (!closeGrids())
            return;
        runOnLists(SaveEalAsStandard);
    }
    runGuarded([this] { openEntries(false); }, m_context.prompter());
}

void TfEALDef::BitBtn2Click()
{
    // The grids are closed before the question, so they are reopened even after a No.
    if (!closeGrids())
        return;
    if (m_context.prompter().askYesNo(QStringLiteral("Programmvorgaben übernehmen?")) == Prompter::Answer::Yes)
        runOnLists(TakeSavedEalStandard);
    runGuarded([this] { openEntries(false); }, m_context.prompter());
}

void TfEALDef::BitBtn3Click()
{
    if (m_context.prompter().askYesNo(QStringLiteral("Es werden die Programm-Vorgaben für die EAL-Liste wiederhergestellt.\n"
                                                     "Alle zwischenzeitlichen Änderungen werden überschrieben\nWeiter?"))
        == Prompter::Answer::Yes) {
        if (!closeGrids())
            return;
        // The delivered definitions are read from the database named FIBU_T_DATABASE_NAME. With a
        // data module, Set_DB_Params fills in the rest of the connection; without one, user and
        // password come from the state.
        db::ConnectParams delivered;
        delivered.database = m_context.state().names.FIBU_T_DATABASE_NAME;
        if (TDM* dm = m_context.dataModule()) {
            dm->Set_DB_Params(delivered);
        } else {
            delivered.user = m_context.state().conn.DBUser;
            delivered.password = m_context.state().conn.DBPassword;
        }
        runOnLists([&](db::Transaction& t, EalList list, bool federation) { RestoreEalStandard(t, list, federation, delivered); });
    }
    runGuarded([this] { openEntries(false); }, m_context.prompter());
}

void TfEALDef::OKBtnClick()
{
    accept();
}

void TfEALDef::done(int result)
{
    // Pending changes are written first; what the database refuses keeps the window open.
    if (!closeGrids())
        return;
    // Stored only after both grids have closed, so a window kept open by a refused change leaves
    // the stored position unchanged.
    WriteFormKoord(m_context.mainDatabase(), PlaceKey, m_context.state().CurrentUser, *this);
    QDialog::done(result);
}

} // namespace qel
