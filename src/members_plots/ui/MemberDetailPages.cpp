/*
 * Gives a member form its detail pages. Each widget wraps one TfrTabG grid bound to a member
 * through MemberPageOwner, whose idMg and idVe callbacks are read each time they are needed. A
 * page opens its rows when it is entered and closes its dataset when it is left, and leave()
 * passes on whether that close succeeded. The row grids and the newspaper grid write every posted
 * row at once from an AfterPost hook, with a flag that stops the hook from running again inside
 * its own write. The plot page hands the plot rules to PlotGridData and the plot form, and the
 * work-hours grid edits only through a modal dialog. MemberFormPages builds all six widgets and
 * maps the form's page numbers to their enter and leave.
 */
#include "members_plots/ui/MemberDetailPages.h"

#include "members_plots/PlotGridData.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/PlotTenancy.h"
#include "members_plots/ui/AttachmentPage.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfArbLeistMask.h"
#include "members_plots/ui/TfParzMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Creates the grid as a child of the page, with the context's layout store. Each caller passes its
// own name: "frTab" plus the module, "frTabParz", "frTabZeitung" or "frTabArbL".
TfrTabG* newGrid(AppContext& context, QWidget* parent, const QString& name)
{
    auto* grid = new TfrTabG(parent);
    grid->setObjectName(name);
    grid->setLayoutStore(&context.layouts());
    return grid;
}

// Opens the member's rows; errors are shown, the grid stays closed.
bool openMemberRows(AppContext& context, TfrTabG& grid, const QString& sql, qint64 idMg, const QString& table,
                    const QString& module, RowNumbering numbering = {})
{
    // The member key is the only bound parameter. An Abort ends quietly and an Error is shown;
    // both return false and leave the grid closed.
    try {
        OpenIBBound(grid, sql, {idMg}, table, module, context.state().CurrentUser, context.mainDatabase());
        // Numbering is applied only when a non-empty RowNumbering was passed; the newspaper grid
        // passes none.
        if (numbering)
            useNumbering(grid.CD(), std::move(numbering));
        return true;
    } catch (const Abort&) {
    } catch (const Error& e) {
        context.prompter().error(e.message());
    }
    return false;
}

} // namespace

// --- Numbered rows ------------------------------------------------------------------------------

MemberRowsGrid::MemberRowsGrid(AppContext& context, MemberDetail detail, QString layoutModule, MemberPageOwner owner,
                               QWidget* parent)
    : QWidget(parent), m_context(context), m_detail(detail), m_module(std::move(layoutModule)), m_owner(std::move(owner))
{
    // For example, the children grid is named "frTabMITGL_KINDER".
    m_grid = newGrid(context, this, QStringLiteral("frTab") + m_module);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    RecordSet& rows = m_grid->CD();
    // The three hooks are registered once for the widget's lifetime. They fill a new row, tidy
    // AKTIV on functions, and write each post at once.
    rows.addHook(RecordSet::Event::AfterInsert, [this](RecordSet&) { afterInsert(); });
    rows.addHook(RecordSet::Event::BeforePost, [this](RecordSet&) { beforePost(); });
    rows.addHook(RecordSet::Event::AfterPost, [this](RecordSet&) { afterPost(); });
}

MemberRowsGrid::~MemberRowsGrid() = default;

void MemberRowsGrid::enter()
{
    // The member key is read from the owner at each enter, so the grid always shows the owner's
    // current member.
    const QString table = memberDetailTable(m_detail);
    openMemberRows(m_context, *m_grid, QStringLiteral("select K.* from %1 K where K.ID_MG = ? order by K.LFD").arg(table),
                   m_owner.idMg(), table, m_module, lfdNumbering(m_detail));
}

bool MemberRowsGrid::leave()
{
    return m_grid->CloseDataset();
}

void MemberRowsGrid::afterInsert()
{
    RecordSet& rows = m_grid->CD();
    const qint64 idMg = m_owner.idMg();
    // The member key comes first; NextLfd is asked for the number of this member's rows.
    rows.setValue(QStringLiteral("ID_MG"), idMg);
    // Shown until the row is written, when the number is drawn again.
    try {
        // A read-only transaction is used only to read the next number. On any Error the number
        // falls back to 1, so inserting a row never fails here.
        db::Transaction transaction(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
        rows.setValue(QStringLiteral("LFD"), NextLfd(transaction, m_detail, idMg));
        transaction.commit();
    } catch (const Error&) {
        rows.setValue(QStringLiteral("LFD"), 1);
    }
    // A new function row starts active from today.
    if (m_detail == MemberDetail::Funktionen) {
        rows.setValue(QStringLiteral("VON"), QDate::currentDate());
        rows.setValue(QStringLiteral("AKTIV"), QStringLiteral("J"));
    }
}

void MemberRowsGrid::beforePost()
{
    // Only function rows have an AKTIV column to normalize.
    if (m_detail != MemberDetail::Funktionen)
        return;
    RecordSet& rows = m_grid->CD();
    rows.setValue(QStringLiteral("AKTIV"), normalizedAktiv(rows.value(QStringLiteral("AKTIV")).toString()));
}

void MemberRowsGrid::afterPost()
{
    // Written at once; the drawn number goes into the row.
    if (m_writing)
        return;
    // ApplyPendingUpdates may post rows and so fire this hook again; the flag makes those inner
    // calls return. The rollback resets the flag even when the write throws.
    QScopedValueRollback guard(m_writing, true);
    m_grid->ApplyPendingUpdates();
}

// --- Plots ------------------------------------------------------------------------------------------

MemberPlotsPage::MemberPlotsPage(AppContext& context, MemberPageOwner owner, QWidget* parent)
    : QWidget(parent), m_context(context), m_owner(std::move(owner))
{
    setObjectName(QStringLiteral("TabParzellen"));
    m_grid = newGrid(context, this, QStringLiteral("frTabParz"));
    // The grid itself is read-only; plots change only through the plot form that a double click
    // opens.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // User button 1 assigns a free plot instead of creating one.
    m_grid->setupUB(1, QStringLiteral("Zuordnen"), QStringLiteral("Freie Parzelle zuordnen"),
                    [this] { FreieParzelleZuordnen(); });
    // The navigator's insert runs NewPlot, which asks before it creates a plot.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewPlot(); });
    m_grid->setEditedByForm([this] { OpenPlot(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // This is the default picker. Without a pickers object it returns 0, which
    // FreieParzelleZuordnen treats as a cancel.
    pickFreePlot = [this](int idVe) -> qint64 {
        TDM_QEL_SEL* pickers = m_context.pickers();
        return pickers ? pickers->Get_FREIPARZ(idVe) : 0;
    };
    // A new plot belongs to the member's club; the member's page keeps no plot journal.
    PlotGridData::Options options;
    // The club is read from the owner each time a plot is created, not once here.
    options.club = [this] { return m_owner.idVe(); };
    m_data = NewPlotGridData(context, *m_grid, std::move(options));
}

// The grid is closed while m_data still exists, and the before-open handler is cleared before
// m_data is released.
MemberPlotsPage::~MemberPlotsPage()
{
    // The provider writes with the rules held here: what is pending goes before they do.
    ClosePlotGrid(*m_grid, *m_data);
    m_grid->setBeforeOpenHandler({});
    m_data.reset();
}

TfParzMask* MemberPlotsPage::mask() const
{
    return m_mask;
}

void MemberPlotsPage::enter()
{
    // An already open grid is left as it is.
    if (m_grid->CD().isOpen())
        return;
    runGuarded(
        [&] {
            // After the first successful open, the provider is already attached, so later enters
            // only reopen the dataset. The query lambda reads the member key on each run.
            if (m_opened) {
                m_grid->CD().open();
                return;
            }
            PlotProvider& provider = OpenPlotGrid(
                *m_grid, [this] { return MemberPlotsQuery(m_owner.idMg()); }, QStringLiteral("MG_PARZ"),
                m_context.state().CurrentUser, m_context.mainDatabase());
            // m_opened is set only after the open and the attach succeed, so a failed first enter
            // repeats the full setup next time.
            m_data->attach(provider);
            m_opened = true;
        },
        m_context.prompter());
}

bool MemberPlotsPage::leave()
{
    return m_grid->CloseDataset();
}

void MemberPlotsPage::FreieParzelleZuordnen()
{
    // The picker is offered only the member's club. A result of 0 or less means nothing was
    // chosen.
    const qint64 idPz = pickFreePlot ? pickFreePlot(m_owner.idVe()) : 0;
    if (idPz <= 0)
        return;
    // runReported returns false when the transaction failed and was reported. A false `assigned`
    // means the plot was taken between the pick and the write.
    bool assigned = false;
    // A change of tenant like any other: the lease begins today.
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) { assigned = AssignFreePlot(t, idPz, m_owner.idMg(), QDate::currentDate()); },
            m_context.prompter()))
        return;
    if (!assigned) {
        m_context.prompter().warning(QStringLiteral("Die Parzelle ist inzwischen nicht mehr frei."));
        return;
    }
    // The grid is searched for the new plot only if the refresh worked, but plotsChanged is
    // emitted either way.
    if (m_grid->Refresh())
        m_grid->CD().locate(QStringLiteral("ID_PZ"), idPz);
    emit plotsChanged();
}

void MemberPlotsPage::NewPlot()
{
    RecordSet& rows = m_grid->CD();
    // Nothing happens while the plot form is open (m_mask set) or the grid is closed.
    if (!rows.isOpen() || m_mask)
        return;
    if (m_context.prompter().askYesNo(
            QStringLiteral("Möchten Sie wirklich eine neue Parzelle anlegen?\nWenn Sie nur eine vorhandene Parzelle "
                           "zuordnen möchten,\nnutzen Sie bitte die Funktion rechts außen.\nNeue Parzelle anlegen?"))
        != Prompter::Answer::Yes)
        return;
    // Key, club and defaults as on every plot grid; the member is the tenant from the start
    // (the lease is written with the plot).
    if (!m_data->newPlot())
        return;
    // If setting the tenant fails, the new row is cancelled so no plot without a tenant stays in
    // the grid.
    try {
        rows.setValue(QStringLiteral("ID_MG"), m_owner.idMg());
    } catch (const Error& e) {
        CancelGridRow(*m_grid);
        m_context.prompter().error(e.message());
        return;
    }
    OpenPlot();
}

void MemberPlotsPage::OpenPlot()
{
    RecordSet& rows = m_grid->CD();
    // A current id of 0 means there is no row to open.
    if (!rows.isOpen() || rows.currentId() == 0)
        return;
    if (m_mask) {
        m_context.prompter().information(QStringLiteral("Formular schon geöffnet"));
        return;
    }
    // saveMember is optional. If it refuses, the pending row, such as a plot just made by NewPlot,
    // is cancelled.
    if (saveMember && !saveMember()) {
        CancelGridRow(*m_grid);
        return;
    }
    const qint64 idPz = rows.value(QStringLiteral("ID_PZ")).toInt64();
    const int idVe = rows.value(QStringLiteral("ID_VE")).toInt();
    int result = QDialog::Rejected;
    bool otherPlots = false;
    {
        TfParzMask form(m_context, *m_grid, idPz, idVe, this);
        m_mask = &form;
        form.FormActivate();
        // maskRunner, when set, replaces the modal exec.
        result = maskRunner ? maskRunner(form) : form.exec();
        otherPlots = form.otherPlotsChanged();
        m_mask = nullptr;
    }
    // The grid row is cancelled after every run of the form, accepted or not.
    CancelGridRow(*m_grid);
    // Cancelled after a save that could not be written: that change goes too.
    if (result != QDialog::Accepted && rows.hasChanges())
        m_data->dropUnwritten();
    // An accepted form or a change to other plots rereads the grid; a plain rejection rereads
    // nothing.
    if (result == QDialog::Accepted || otherPlots) {
        // The form wrote the plot; its row alone is read again (a plot given to another tenant
        // leaves the grid), or all rows when the form wrote plots at once ("frei", the parcel
        // button).
        if (otherPlots)
            RefreshPlotsKeeping(*m_grid, idPz);
        else
            m_grid->ApplyAndRefreshRow(QStringLiteral("ID_PZ"), idPz);
        emit plotsChanged();
    }
}

// --- Awards and functions --------------------------------------------------------------------------

MemberAwardsPage::MemberAwardsPage(AppContext& context, MemberPageOwner owner, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabAuszeichnungen"));
    auto* layout = new QVBoxLayout(this);
    auto* awardsBox = new QGroupBox(QStringLiteral(" Auszeichnungen "));
    // Both grids get copies of the same owner. They are created without a parent and are
    // reparented into their group boxes.
    m_awards = new MemberRowsGrid(context, MemberDetail::Auszeichnungen, QStringLiteral("MITGL_AUSZEICHN"), owner);
    (new QVBoxLayout(awardsBox))->addWidget(m_awards);
    auto* functionsBox = new QGroupBox(QStringLiteral("Sonderfunktionen "));
    m_functions = new MemberRowsGrid(context, MemberDetail::Funktionen, QStringLiteral("MITGL_FUNKTION"), owner);
    (new QVBoxLayout(functionsBox))->addWidget(m_functions);
    // An equal stretch splits the page in half between awards and functions.
    layout->addWidget(awardsBox, 1);
    layout->addWidget(functionsBox, 1);
}

void MemberAwardsPage::enter()
{
    // The award and the function are chosen from their catalogs, which the grids offer.
    m_awards->enter();
    m_functions->enter();
}

bool MemberAwardsPage::leave()
{
    // The awards grid leaves first and the functions grid is still asked to leave, so both always
    // close; the result is true only when both succeed.
    const bool awards = m_awards->leave();
    return m_functions->leave() && awards;
}

// --- Newspapers --------------------------------------------------------------------------------------

MemberNewspaperGrid::MemberNewspaperGrid(AppContext& context, MemberPageOwner owner, QWidget* parent)
    : QWidget(parent), m_context(context), m_owner(std::move(owner))
{
    m_grid = newGrid(context, this, QStringLiteral("frTabZeitung"));
    auto* tools = new QHBoxLayout;
    m_copies = new QSpinBox;
    m_copies->setObjectName(QStringLiteral("seAnzahl"));
    // From 0 to 99 copies, starting at 1.
    m_copies->setRange(0, 99);
    m_copies->setValue(1);
    auto* setAll = new QPushButton(QStringLiteral("Setze in jedem Monat"));
    setAll->setAutoDefault(false);
    connect(setAll, &QPushButton::clicked, this, &MemberNewspaperGrid::SetzeInJedemMonat);
    tools->addWidget(m_copies);
    tools->addWidget(setAll);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    RecordSet& rows = m_grid->CD();
    // A new subscription is the member's row for the business year, with 1 copy in each of M1 to
    // M12.
    rows.addHook(RecordSet::Event::AfterInsert, [this](RecordSet& r) {
        r.setValue(QStringLiteral("ID_MG"), m_owner.idMg());
        r.setValue(QStringLiteral("JAHR"), m_context.businessYear());
        for (int month = 1; month <= 12; ++month)
            r.setValue(QStringLiteral("M%1").arg(month), 1);
    });
    // This uses the same write-at-once guard as MemberRowsGrid::afterPost.
    rows.addHook(RecordSet::Event::AfterPost, [this](RecordSet&) {
        if (m_writing)
            return;
        QScopedValueRollback guard(m_writing, true);
        m_grid->ApplyPendingUpdates();
    });
}

void MemberNewspaperGrid::enter()
{
    // Subscriptions are ordered by year, with no running number.
    openMemberRows(m_context, *m_grid, QStringLiteral("select J.* from T_MITGL_ZEITUNG J where J.ID_MG = ? order by JAHR"),
                   m_owner.idMg(), QStringLiteral("T_MITGL_ZEITUNG"), QStringLiteral("MITGL_ZEITUNG"));
}

bool MemberNewspaperGrid::leave()
{
    return m_grid->CloseDataset();
}

void MemberNewspaperGrid::SetzeInJedemMonat()
{
    RecordSet& rows = m_grid->CD();
    // A current row is needed; currentRow() below 0 means there is none.
    if (!rows.isOpen() || rows.currentRow() < 0)
        return;
    try {
        // The post fires the AfterPost hook, so all 12 months are written at once. On an Error the
        // edit is cancelled before the message.
        rows.edit();
        for (int month = 1; month <= 12; ++month)
            rows.setValue(QStringLiteral("M%1").arg(month), m_copies->value());
        rows.post();
    } catch (const Abort&) {
    } catch (const Error& e) {
        if (rows.isEditing())
            rows.cancel();
        m_context.prompter().error(e.message());
    }
}

// --- Work hours ----------------------------------------------------------------------------------

MemberWorkHoursGrid::MemberWorkHoursGrid(AppContext& context, MemberPageOwner owner, QWidget* parent)
    : QWidget(parent), m_context(context), m_owner(std::move(owner))
{
    m_grid = newGrid(context, this, QStringLiteral("frTabArbL"));
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* balances = new QMenu(this);
    // The first action passes false, for all hours of the period; the second passes true.
    balances->addAction(QStringLiteral("Pflichtstundenbilanz im Auswertezeitraum (mit Buchungssätzen)"), this,
                        [this] { Balance(false); });
    balances->addAction(QStringLiteral("Pflichtstundenbilanz im Auswertezeitraum (geleistete Stunden)"), this,
                        [this] { Balance(true); });
    // The button has no action of its own and only opens the menu.
    m_grid->setupUB(1, QStringLiteral("Bilanz"), QStringLiteral("Pflichtstundenbilanz"), {}, balances);
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewEntry(); });
    m_grid->setEditedByForm([this] { EditEntry(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void MemberWorkHoursGrid::enter()
{
    // Newest first, by date and then by position.
    openMemberRows(m_context, *m_grid,
                   QStringLiteral("select J.* from T_MITGL_ARBL J where J.ID_MG = ? order by DATUM desc, POS desc"),
                   m_owner.idMg(), QStringLiteral("T_MITGL_ARBL"), QStringLiteral("MITGL_ARBL"), workHourNumbering());
}

bool MemberWorkHoursGrid::leave()
{
    return m_grid->CloseDataset();
}

void MemberWorkHoursGrid::NewEntry()
{
    RecordSet& rows = m_grid->CD();
    // m_dialogOpen stops a second dialog from opening while one runs.
    if (!rows.isOpen() || m_dialogOpen)
        return;
    const qint64 idMg = m_owner.idMg();
    const QDate today = QDate::currentDate();
    try {
        int pos = 1;
        {
            // The read-only transaction ends before the row is appended. The position it reads is
            // only provisional.
            db::Transaction transaction(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
            pos = NextWorkHourPos(transaction, idMg, today);
            transaction.commit();
        }
        // If any step fails after the append, the half-filled row is cancelled.
        rows.append();
        rows.setValue(QStringLiteral("ID_MG"), idMg);
        rows.setValue(QStringLiteral("DATUM"), today);
        // Shown until the entry is written, when the position is drawn again for its date.
        rows.setValue(QStringLiteral("POS"), pos);
    } catch (const Error& e) {
        if (rows.isEditing())
            rows.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    runDialog();
}

void MemberWorkHoursGrid::EditEntry()
{
    RecordSet& rows = m_grid->CD();
    if (!rows.isOpen() || rows.currentRow() < 0 || m_dialogOpen)
        return;
    runDialog();
}

bool MemberWorkHoursGrid::runDialog()
{
    RecordSet& rows = m_grid->CD();
    // The rollback clears m_dialogOpen on every way out of the dialog.
    QScopedValueRollback guard(m_dialogOpen, true);
    int result = QDialog::Rejected;
    {
        // The dialog edits the grid's current row directly.
        TfArbLeistMask dialog(rows, m_context.dialogParent());
        dialog.FormActivate();
        result = dialogRunner ? dialogRunner(dialog) : dialog.exec();
    }
    // On a cancel the pending edit is dropped, so a row appended by NewEntry disappears again.
    if (result != QDialog::Accepted) {
        if (rows.isEditing())
            rows.cancel();
        return false;
    }
    // The cursor returns to the edited row after the write. The result reports whether the write
    // succeeded.
    const RecordSet::RowId id = rows.currentId();
    const bool written = m_grid->ApplyPendingUpdates();
    rows.gotoId(id);
    return written;
}

void MemberWorkHoursGrid::Balance(bool onlyUncharged)
{
    // Pending rows are written first so the balance includes them; if that fails, no balance is
    // shown.
    if (!m_grid->ApplyPendingUpdates())
        return;
    runGuarded(
        [&] {
            // The club and the business year give the default period. A false from inputPeriod
            // cancels the balance.
            auto [from, to] = WorkHourPeriod(m_context.mainDatabase(), m_owner.idVe(), m_context.businessYear());
            if (!m_context.inputPeriod(from, to))
                return;
            const Money sum = WorkHourSum(m_context.mainDatabase(), m_owner.idMg(), from, to, onlyUncharged);
            m_context.prompter().information(QStringLiteral("Summe im Zeitraum: ") + sum.toString(1, u','));
        },
        m_context.prompter());
}

// --- The form's pages -----------------------------------------------------------------------------

MemberFormPages::MemberFormPages(AppContext& context, MemberPageOwner owner, Pages pages) : m_pages(pages)
{
    // The widgets are created without a parent; the form reparents them when it inserts them into
    // its pages.
    m_children = new MemberRowsGrid(context, MemberDetail::Kinder, QStringLiteral("MITGL_KINDER"), owner);
    m_plots = new MemberPlotsPage(context, owner);
    m_awards = new MemberAwardsPage(context, owner);
    m_newspapers = new MemberNewspaperGrid(context, owner);
    m_workHours = new MemberWorkHoursGrid(context, owner);
    // The attachment page gets the owner's idMg callback, not a fixed key.
    m_attachments = new AttachmentPage(context, QStringLiteral("MG"), owner.idMg);
}

MemberFormPages::~MemberFormPages()
{
    // Only widgets still without a parent are deleted here. QPointer is null for any widget the
    // form has already destroyed.
    for (QWidget* page : std::initializer_list<QWidget*>{m_children, m_plots, m_awards, m_newspapers, m_workHours,
                                                         m_attachments})
        if (page && !page->parent())
            delete page;
}

void MemberFormPages::enter(int page)
{
    // Page numbers are compared in this order, and the first match wins. A page number held by
    // none of them does nothing.
    if (page == m_pages.familie)
        m_children->enter();
    else if (page == m_pages.parzellen)
        m_plots->enter();
    else if (page == m_pages.auszeichnungen)
        m_awards->enter();
    else if (page == m_pages.zeitungen)
        m_newspapers->enter();
    else if (page == m_pages.arbeitsstunden)
        m_workHours->enter();
    else if (page == m_pages.anhaenge)
        m_attachments->enter();
}

bool MemberFormPages::leave(int page)
{
    if (page == m_pages.familie)
        return m_children->leave();
    if (page == m_pages.parzellen)
        return m_plots->leave();
    if (page == m_pages.auszeichnungen)
        return m_awards->leave();
    if (page == m_pages.zeitungen)
        return m_newspapers->leave();
    if (page == m_pages.arbeitsstunden)
        return m_workHours->leave();
    if (page == m_pages.anhaenge)
        return m_attachments->leave();
    // A page not held here can always be left.
    return true;
}

} // namespace qel
