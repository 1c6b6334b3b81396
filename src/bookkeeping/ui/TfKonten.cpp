/*
 * Shows the accounts and account groups of the bookkeeping database in two grids. They are
 * filtered by the year field, or list every year when "Alle" is checked. openGrids is the one
 * reload path: it closes both datasets, which must write pending edits, reopens them, makes SALDO
 * read-only and applies the year lock. Account rows are edited in TfKontoMask, and afterwards the
 * grid is found again on the same account. Toolbar and menu actions copy a year, restore the
 * standard chart, recompute balances, create ledger accounts from the main database's lessors or
 * clubs, and print through temporary tables and reports. A year at or below SperrJahr, or a
 * missing module, makes everything read-only.
 */
#include "bookkeeping/ui/TfKonten.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/ui/ChartQuestion.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "bookkeeping/FibuReports.h"
#include "bookkeeping/TakenKeys.h"
#include "bookkeeping/ui/FibuEvaluationCommands.h"
#include "bookkeeping/ui/TfKontoMask.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QAction>
#include <algorithm>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Navigator actions hidden while the shown year is locked.
const QStringList LockedNavigatorButtons{QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("edit"),
                                         QStringLiteral("post"), QStringLiteral("cancel"), QStringLiteral("refresh")};


} // namespace

TfKonten::TfKonten(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfKonten"));
    setWindowTitle(QStringLiteral("Kontenübersicht"));
    resize(900, 600);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr:")));
    // The year field starts at the business year, and every change to it reloads both grids.
    m_year = NewYearBox(m_context.businessYear());
    top->addWidget(m_year);
    m_copy = new QPushButton(QStringLiteral("Daten in neues Jahr kopieren"));
    m_copy->setObjectName(QStringLiteral("BitBtn4"));
    m_copy->setToolTip(QStringLiteral("Kopiert alle Kontendaten inkl. Saldo als Anf.-bestand in neues Jahr"));
    m_template = new QPushButton(QStringLiteral("Standardkontenrahmen übernehmen"));
    m_template->setObjectName(QStringLiteral("BitBtn1"));
    m_template->setToolTip(QStringLiteral("Setzt den mitgelieferten Kontenrahmen (Auslieferungszustand)"));
    top->addWidget(m_copy);
    top->addWidget(m_template);
    top->addStretch();

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_accounts = new TfrTabG;
    m_accounts->setObjectName(QStringLiteral("frTabKonten"));
    m_groups = new TfrTabG;
    m_groups->setObjectName(QStringLiteral("frTabKoGr"));
    for (TfrTabG* grid : {m_accounts, m_groups})
        grid->setLayoutStore(&m_context.layouts());
    m_pages->addTab(m_accounts, QStringLiteral("Konten"));
    m_pages->addTab(m_groups, QStringLiteral("Kontengruppen (-klassen) "));

    // "Alle": the accounts of every year.
    QToolButton* all = m_accounts->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Konten aller Jahre anzeigen"),
                                           [this] { frTabKontenUB1Click(); });
    // Its checked state is what decides in openGrids between all years and the shown year.
    all->setCheckable(true);
    m_functions = new QMenu(this);
    m_functions->addAction(QStringLiteral("Saldo für &Einzel-Konto neu berechnen"), this, &TfKonten::recalcOne);
    m_functions->addAction(QStringLiteral("Saldo für &alle Konten neu berechnen"), this, &TfKonten::recalcAll);
    m_functions->addSeparator();
    m_functions->addAction(QStringLiteral("Für jeden Verpächter ein Sachkonto anlegen"), this, &TfKonten::ledgerAccountsForLessors);
    m_functions->addAction(QStringLiteral("Für jeden Verein ein Sachkonto anlegen"), this, &TfKonten::ledgerAccountsForClubs);
    // The functions menu sits on user button 3, and applyLock disables it for a locked year.
    m_accounts->setupUB(3, QStringLiteral("Funktionen"), QStringLiteral("Kontofunktionen"), {}, m_functions);

    // The grid's default print entries are removed and replaced with the four account prints
    // below.
    m_accounts->PrintMenuClear();
    m_accounts->AddPrintMenuItem(QStringLiteral("Konten-&Liste"), QStringLiteral("Liste der Konten"),
                                 [this] { printAccountList(); });
    m_accounts->AddPrintMenuItem(QStringLiteral("Konto-&Auszug"), QStringLiteral("Auszug des Kontos"),
                                 [this] { printStatement(); });
    m_accounts->AddPrintMenuItem(QStringLiteral("Konten-&Plan"), QStringLiteral("Kontenplan des Geschäftsjahres"),
                                 [this] { printChart(); });
    m_accounts->prntMenu()->addSeparator();
    m_accounts->AddPrintMenuItem(QStringLiteral("Kontoauszüge aller &markierten Konten"),
                                 QStringLiteral("Auszüge der markierten Konten"), [this] { printMarkedStatements(); });

    // Accounts are edited in their dialog; a new one starts with the shown year.
    m_accounts->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newAccount(); });
    // A double click or an edit request opens the account dialog instead of editing in the cell.
    m_accounts->setEditedByForm([this] { frTabKontenGridDblClick(); });
    // New rows take the year from the year field, also while "Alle" shows every year.
    m_accounts->CD().addHook(RecordSet::Event::AfterInsert,
                             [this](RecordSet& rows) { rows.setValue(QStringLiteral("JAHR"), year()); });
    m_groups->CD().addHook(RecordSet::Event::AfterInsert,
                           [this](RecordSet& rows) { rows.setValue(QStringLiteral("JAHR"), year()); });
    // A number the year has already is refused when typed, not when the list is written.
    const auto booksOrNull = [this]() -> db::Database* {
        TDMBu* module = m_context.bookkeeping();
        return module ? &module->FB() : nullptr;
    };
    // The key is KONTO together with JAHR, so the same account number may exist once in each year.
    RefuseTakenKeys(m_accounts->CD(), [booksOrNull] {
        return UniqueKey{booksOrNull(), QStringLiteral("T_KONTEN"), {QStringLiteral("KONTO"), QStringLiteral("JAHR")},
                         [](const RecordSet& row) {
                             return TakenKeyMessages::Account(row.value(QStringLiteral("KONTO")).toString(),
                                                              row.value(QStringLiteral("JAHR")).toInt());
                         }};
    });
    // Groups follow the same rule: one GRUPPE per JAHR.
    RefuseTakenKeys(m_groups->CD(), [booksOrNull] {
        return UniqueKey{booksOrNull(), QStringLiteral("T_KONTENGR"), {QStringLiteral("GRUPPE"), QStringLiteral("JAHR")},
                         [](const RecordSet& row) {
                             return TakenKeyMessages::AccountGroup(row.value(QStringLiteral("GRUPPE")).toString(),
                                                                   row.value(QStringLiteral("JAHR")).toInt());
                         }};
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    connect(m_year, &QSpinBox::valueChanged, this, [this] { EGJahrChange(); });
    connect(m_copy, &QPushButton::clicked, this, &TfKonten::BitBtn4Click);
    connect(m_template, &QPushButton::clicked, this, &TfKonten::BitBtn1Click);
    m_context.setPagePainter(m_pages);
    m_context.formScale(*this);
    // Runs last, after every connection is made, so the first load and the chart offer see the
    // finished window.
    FormCreate();
}

int TfKonten::year() const
{
    return m_year->value();
}

// For example, with SperrJahr equal to the shown year the year is locked, while the year after it
// is editable.
bool TfKonten::isLocked() const
{
    const TDMBu* module = m_context.bookkeeping();
    return !module || module->SperrJahr >= year();
}

// A dialog runner, when one is set, replaces exec.
int TfKonten::runDialog(QDialog& dialog)
{
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

void TfKonten::openGrids()
{
    TDMBu& module = ConnectedBooks(m_context);
    const bool all = m_accounts->UB(1)->isChecked();
    const QString& user = m_context.state().CurrentUser;
    // Pending edits that cannot be written stop the reload. The thrown Abort ends the caller's
    // runGuarded block.
    if (!m_accounts->CloseDataset() || !m_groups->CloseDataset())
        throw Abort();
    // All years come unfiltered; only the account query is ordered, by KONTO.
    if (all) {
        m_accounts->OpenIB(QStringLiteral("select K.* from T_KONTEN K order by KONTO"), QStringLiteral("T_KONTEN"),
                           QStringLiteral("BKONTEN"), user, module.FB());
        m_groups->OpenIB(QStringLiteral("select K.* from T_KONTENGR K"), QStringLiteral("T_KONTENGR"), QStringLiteral("KONTENGR"),
                         user, module.FB());
    } else {
        // The shown year is passed as a bound parameter, not placed into the SQL text.
        OpenIBBound(*m_accounts, QStringLiteral("select K.* from T_KONTEN K where JAHR = ? order by KONTO"), {year()},
                    QStringLiteral("T_KONTEN"), QStringLiteral("BKONTEN"), user, module.FB());
        OpenIBBound(*m_groups, QStringLiteral("select K.* from T_KONTENGR K where JAHR = ?"), {year()},
                    QStringLiteral("T_KONTENGR"), QStringLiteral("KONTENGR"), user, module.FB());
    }
    // The balance follows from the opening balance and the bookings; nobody types it.
    const int saldo = m_accounts->CD().fieldIndex(QStringLiteral("SALDO"));
    // fieldIndex returns a negative value when the table has no SALDO column, and then nothing is
    // changed.
    if (saldo >= 0) {
        FieldDef def = m_accounts->CD().field(saldo);
        def.readOnly = true;
        m_accounts->CD().setField(saldo, def);
    }
    // Runs after every open, because the read-only flag must be set on the freshly opened
    // datasets.
    applyLock();
}

void TfKonten::applyLock()
{
    const bool editable = !isLocked();
    for (TfrTabG* grid : {m_accounts, m_groups}) {
        grid->CD().setReadOnly(!editable);
        for (const QString& name : LockedNavigatorButtons)
            if (QAction* action = grid->navigatorAction(name))
                action->setVisible(editable);
    }
    // Restoring the standard chart and the account functions follow the same lock.
    m_template->setEnabled(editable);
    m_accounts->UB(3)->setEnabled(editable);
}

void TfKonten::FormCreate()
{
    runGuarded([this] {
        openGrids();
        TDMBu& module = ConnectedBooks(m_context);
        const QString edition = ChartEdition(m_context.state().vVerband);
        Prompter& prompter = m_context.prompter();
        // The chart is offered only for an empty shown year, not in the all-years view, and only
        // when the year is unlocked.
        if (m_accounts->CD().rowCount() == 0 && !m_accounts->UB(1)->isChecked() && !isLocked()) {
            if (prompter.confirm(NoAccountsQuestion())) {
                // The chart is created in one transaction, then both grids are reloaded so the
                // counts below see the new rows.
                UnitOfWork::run(module.FB(), [&](db::Transaction& t) { CreateChartForYear(t, edition, year()); });
                openGrids();
            } else if (year() == m_context.businessYear()) {
                NoteChartDeclined(m_context, year());
            }
        }
        // Tested after the possible chart creation above, so a chart that already brought its
        // groups is not asked about again.
        if (m_groups->CD().rowCount() == 0 && !m_accounts->UB(1)->isChecked() && !isLocked()
            && prompter.confirm(QStringLiteral("Es sind keine Kontengruppen für das Geschäftsjahr vorhanden.\n"
                                               "Wollen Sie die Standardgruppen übernehmen?"))) {
            UnitOfWork::run(module.FB(), [&](db::Transaction& t) { CreateGroupsForYear(t, edition, year()); });
            openGrids();
        }
    }, m_context.prompter());
}

void TfKonten::EGJahrChange()
{
    runGuarded([this] { openGrids(); }, m_context.prompter());
}

void TfKonten::frTabKontenUB1Click()
{
    runGuarded([this] { openGrids(); }, m_context.prompter());
}

void TfKonten::relocate(const QString& account)
{
    m_accounts->RefreshKeeping(QStringLiteral("KONTO"), account);
}

// The new row is appended first, then edited in the dialog. Nothing happens while a dialog is
// open, the dataset is closed, or the year is locked.
void TfKonten::newAccount()
{
    RecordSet& set = m_accounts->CD();
    if (m_dialogOpen || !set.isOpen() || isLocked())
        return;
    if (!runGuarded([&] { set.append(); }, m_context.prompter()))
        return;
    frTabKontenGridDblClick();
}

void TfKonten::frTabKontenGridDblClick()
{
    RecordSet& set = m_accounts->CD();
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    // A locked year or a read-only dataset opens the dialog for viewing only.
    const bool locked = isLocked() || set.isReadOnly();
    // When runRowDialog reports false, nothing is written and the position is left alone.
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfKontoMask dialog(m_context, set, locked, this);
            return runDialog(dialog);
        }))
        return;
    // The account number is taken before writing, so the refreshed grid can be moved back to that
    // row.
    const QString account = set.value(QStringLiteral("KONTO")).toString();
    if (m_accounts->ApplyPendingUpdates())
        relocate(account);
}

// Does nothing for a locked year. Otherwise it asks, closes both grids (which must write their
// edits), rebuilds the chart for the shown year and reloads.
void TfKonten::BitBtn1Click()
{
    if (isLocked())
        return;
    if (!m_context.prompter().confirm(QStringLiteral("Es wird der Auslieferungszustand wiederhergestellt.\n"
                                                     "Zwischenzeitliche Änderungen an unbebuchten Konten gehen verloren\n"
                                                     "Bebuchte Konten werden nicht geändert.\nWeiter ?")))
        return;
    runGuarded([this] {
        if (!m_accounts->CloseDataset() || !m_groups->CloseDataset())
            throw Abort();
        const QString edition = ChartEdition(m_context.state().vVerband);
        UnitOfWork::run(ConnectedBooks(m_context).FB(), [&](db::Transaction& t) { CreateChartForYear(t, edition, year()); });
        openGrids();
    }, m_context.prompter());
}

void TfKonten::BitBtn4Click()
{
    TfJahrDlg dialog(this);
    dialog.setTitel(QStringLiteral("Kopiere nach Jahr:"));
    // Proposes the year after the shown one as the target.
    dialog.EJahr()->setValue(year() + 1);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const int target = dialog.jahr();
    TDMBu* module = m_context.bookkeeping();
    if (!module)
        return;
    // A target at or below SperrJahr is reported through JahrGesperrt and nothing is copied.
    if (target <= module->SperrJahr) {
        module->JahrGesperrt();
        return;
    }
    if (target == 0)
        return;
    runGuarded([&] {
        // Reloads first, which writes pending edits, so the copy sees the stored state.
        openGrids();
        // The year of the current account row; the shown year when there is none.
        RecordSet& set = m_accounts->CD();
        // With "Alle" checked, the current row's year may differ from the year field; it is the
        // row's year that is copied.
        const int source = set.currentRow() >= 0 ? set.value(QStringLiteral("JAHR")).toInt() : year();
        WaitCursor wait;
        module->CloneKONTEN_Jahr(source, target);
        openGrids();
    }, m_context.prompter());
}

void TfKonten::recalcOne()
{
    recalcFromCurrentRow([this](const QString& account, int accountYear) {
        ConnectedBooks(m_context).RecalcSaldo(account, accountYear);
    });
}

void TfKonten::recalcAll()
{
    // Recomputes every balance of the current row's year; the account number is not used here.
    recalcFromCurrentRow([this](const QString&, int accountYear) {
        WaitCursor wait;
        ConnectedBooks(m_context).RecalcAllSaldi(accountYear);
    });
}

// Both recalculations start from the current account row: pending edits are written first and
// the row is found again afterwards.
void TfKonten::recalcFromCurrentRow(const std::function<void(const QString&, int)>& recalc)
{
    RecordSet& set = m_accounts->CD();
    if (!set.isOpen() || set.currentRow() < 0)
        return;
    // Account and year are read before the pending edits are written, because writing may move the
    // current row.
    const QString account = set.value(QStringLiteral("KONTO")).toString();
    const int accountYear = set.value(QStringLiteral("JAHR")).toInt();
    runGuarded([&] {
        if (!m_accounts->ApplyPendingUpdates())
            throw Abort();
        recalc(account, accountYear);
        relocate(account);
    }, m_context.prompter());
}

void TfKonten::ledgerAccountsForLessors()
{
    createLedgerAccounts(true);
}

void TfKonten::ledgerAccountsForClubs()
{
    createLedgerAccounts(false);
}

void TfKonten::createLedgerAccounts(bool lessors)
{
    TDMBu* module = m_context.bookkeeping();
    // A finished year, or no module at all, ends the action without a message.
    if (!module || module->JahrFinished(year()))
        return;
    const QString question =
        lessors ? QStringLiteral("Es wird für jeden Verpächter ein Sachkonto angelegt,\n"
                                 "die Sachkontonummer entspricht der VPNR der Verpächter.\n"
                                 "Die VPNR dürfen sich deshalb nicht mit anderen Sachkonten überschneiden!\nAusführen?")
                : QStringLiteral("Es wird für jeden Verein ein Sachkonto angelegt,\n"
                                 "die Sachkontonummer entspricht der VNR der Vereine.\n"
                                 "Die VNR dürfen sich deshalb nicht mit anderen Sachkonten überschneiden!\nAusführen?");
    if (!m_context.prompter().confirm(question))
        return;
    runGuarded([&] {
        WaitCursor wait;
        // Owners are read from the main database in a read-only unit, ordered by their number,
        // before anything is written to the bookkeeping database.
        QList<LedgerOwner> owners;
        const QString sql = lessors ? QStringLiteral("select VPNR, NAME, ORT from T_VERPACHT order by VPNR")
                                    : QStringLiteral("select VNR, NAME, ORT from T_VEREINE order by VNR");
        UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            db::Statement select(t, sql);
            db::ResultSet rows = select.open();
            while (rows.next())
                owners.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()});
        });
        // Pending grid edits are written before the bulk insert, and a failure to write them
        // aborts the whole action.
        if (!m_accounts->ApplyPendingUpdates())
            throw Abort();
        QStringList failures;
        // Lessors are paid (expense accounts), clubs pay the federation (income accounts).
        const QString kind = lessors ? QStringLiteral("A") : QStringLiteral("E");
        m_context.setPercent(0, owners.size());
        // CreateLedgerAccounts returns the owners it could not create. The list is shown only
        // after the grids are reloaded, so the accounts that were created are already visible.
        UnitOfWork::run(module->FB(), [&](db::Transaction& t) { failures = CreateLedgerAccounts(t, owners, year(), kind); });
        m_context.setPercent(0, 0);
        openGrids();
        if (!failures.isEmpty())
            m_context.prompter().error(failures.join(QLatin1Char('\n')));
    }, m_context.prompter());
}

void TfKonten::printAccountList()
{
    TQELR* reports = m_context.reports();
    if (!reports || !m_accounts->CD().isOpen())
        return;
    runGuarded([&] {
        TDMBu& module = ConnectedBooks(m_context);
        // Copies the rows exactly as the grid holds them, with the current year filter, into TEMP.
        // The report header still uses the business year.
        if (m_context.tempTables().CopyCDSToAbs(m_accounts->CD(), QStringLiteral("TEMP")))
            ShowFibuReport(*reports, QStringLiteral("KONTEN_KONTENLISTE"), module.aMandant, m_context.businessYear());
    }, m_context.prompter());
}

void TfKonten::printChart()
{
    TQELR* reports = m_context.reports();
    if (!reports)
        return;
    runGuarded([&] {
        TDMBu& module = ConnectedBooks(m_context);
        // The accounts of the business year under the group of their class digit.
        const QString sql = QStringLiteral(
            "select G.GRUPPE, G.ART as GRUPPENTEXT, K.KONTO, K.JAHR, K.TEXT, K.ART, K.STCODE, K.KOGRUPPE, K.NEG, "
            "K.ANFSTAND, K.SALDO from T_KONTEN K left join T_KONTENGR G "
            "on (G.GRUPPE = substring(K.KONTO from 1 for 1) and G.JAHR = K.JAHR) "
            "where K.JAHR = ? order by G.GRUPPE, K.KONTO");
        if (m_context.tempTables().CreateIBSQLResult(module.FB(), QStringLiteral("TEMP"), sql, {m_context.businessYear()}))
            ShowFibuReport(*reports, QStringLiteral("KONTEN_KONTENPLAN"), module.aMandant, m_context.businessYear());
    }, m_context.prompter());
}

void TfKonten::printStatement()
{
    RecordSet& set = m_accounts->CD();
    // A current id of 0 means there is no row to print.
    if (!set.isOpen() || set.currentId() == 0)
        return;
    const QString account = set.value(QStringLiteral("KONTO")).toString().trimmed();
    const int year = set.value(QStringLiteral("JAHR")).toInt();
    // A row without a year prints for the business year instead.
    PrintAccountStatement(m_context, account, year > 0 ? year : m_context.businessYear());
}

void TfKonten::printMarkedStatements()
{
    RecordSet& set = m_accounts->CD();
    if (!set.isOpen())
        return;
    // In the rows' order in the grid, whatever order they were marked in.
    std::vector<std::pair<int, QString>> marked;
    const int field = set.fieldIndex(QStringLiteral("KONTO"));
    // Marked rows that are no longer in the set give row -1 and are skipped.
    for (RecordSet::RowId id : m_accounts->markedRows()) {
        const int row = set.rowOf(id);
        if (row >= 0)
            marked.emplace_back(row, set.valueOf(id, field).toString().trimmed());
    }
    // Sorting the pairs by row index puts rows marked as 5 then 2 into the order 2, 5.
    std::sort(marked.begin(), marked.end());
    QStringList accounts;
    for (const auto& [row, account] : marked)
        accounts << account;
    // Every statement uses the year field, not each row's own JAHR.
    PrintAccountStatements(m_context, accounts, EGJahr()->value());
    // Moves back to the first row after printing.
    if (!accounts.isEmpty() && set.rowCount() > 0)
        set.setCurrentRow(0);
}

void TfKonten::closeEvent(QCloseEvent* event)
{
    // Closing is refused while either grid's pending edits cannot be written.
    if (!m_accounts->CloseDataset() || !m_groups->CloseDataset()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace qel
