/*
 * Lists one invoice level's invoices (member or club) in a bound grid and carries the commands
 * that act on them. enter() opens the dataset once; later calls, the year spin box and the filter
 * toggles only refresh it, and leave() closes it. Commands work on the current row or on the
 * marked rows. Most of them first apply pending grid edits, then run their database work in
 * transactions. Afterwards they re-read the touched row, or reload the list and put the cursor
 * back on the remembered invoice. Opening an invoice goes through the replaceable m_openForm.
 */
#include "billing/ui/InvoicePage.h"

#include "billing/InvoiceEdits.h"
#include "billing/InvoiceNumber.h"
#include "billing/InvoiceWriter.h"
#include "billing/PaymentOrders.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/InvoicePrints.h"
#include "billing/ui/PositionSortMenu.h"
#include "billing/ui/TfRechnungMG.h"
#include "bookkeeping/BookkeepingModule.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/OpenListReload.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_set>

namespace qel {

namespace {

// Key column used to read the current invoice, collect marked invoices, relocate after a reload
// and refresh a single row.
const QString F_ID_RE = QStringLiteral("ID_RE");
const QString NothingMarked = QStringLiteral("Nichts ausgewählt!");

// Host buttons of the member page.
enum MemberUb { MUbFunctions = 1, MUbDD, MUbZD, MUbOP, MUbAll, MUbSort };
// Host buttons of the club page: one group of which at most one is down, then the functions.
enum ClubUb { CUbAll = 1, CUbDD, CUbZD, CUbOP, CUbFunctions };

// Columns the page shows but never writes: states change only through the checked commands,
// which release charges and recompute totals as they must.
const QStringList ReadOnlyColumns = {QStringLiteral("ID_RE"), QStringLiteral("STATUS"), QStringLiteral("SUMME"),
                                     QStringLiteral("OSUMME"), QStringLiteral("SEL")};

} // namespace

InvoicePage::InvoicePage(AppContext& context, InvoiceLevel level, Owner owner, QWidget* parent)
    : QWidget(parent), m_context(context), m_level(level), m_owner(std::move(owner))
{
    // m_openForm is a function so it can be swapped; by default it opens the invoice form for this
    // page's level, parented to the page.
    setObjectName(level == InvoiceLevel::Member ? QStringLiteral("MemberInvoicePage") : QStringLiteral("ClubInvoicePage"));
    m_openForm = [this](qint64 idRe) { return openInvoiceForm(m_context, m_level, idRe, this); };
    buildUi();
    const int year = m_context.state().gjahr;
    // The year comes from the application state when positive, otherwise the current year; a
    // stored 0 gives this year. The spin box range 1990–2100 clamps either value.
    m_year->setValue(year > 0 ? year : QDate::currentDate().year());
    // Connected after the initial value is set, so that setting it triggers no reload; while the
    // page is not open, Reload() returns at once anyway.
    connect(m_year, &QSpinBox::valueChanged, this, [this] { Reload(); });
    // A host with a year of its own shows none here.
    m_yearRow->setVisible(!m_owner.year);
}

InvoicePage::~InvoicePage()
{
    // The result of closing is ignored here; unsaved grid edits get no second chance on
    // destruction.
    m_grid->CloseDataset();
}

void InvoicePage::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    m_yearRow = new QWidget(this);
    auto* top = new QHBoxLayout(m_yearRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Jahr:"), this));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("EJahr"));
    m_year->setRange(1990, 2100);
    top->addWidget(m_year);
    top->addStretch(1);
    layout->addWidget(m_yearRow);
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTab_RE"));
    layout->addWidget(m_grid, 1);

    // Makes host button n checkable and reloads on each click. An exclusive button that becomes
    // checked unchecks the other filter buttons. Unchecking it leaves all of them up, so the club
    // page can show no filter at all.
    const auto toggle = [this](int n, const QString& caption, const QString& hint, bool exclusive) {
        QToolButton* button = m_grid->setupUB(n, caption, hint);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, button, exclusive, n] {
            // The range CUbAll..CUbOP (1–4) is the club filter group; only the club page passes
            // exclusive, so its functions button 5 is never touched.
            if (exclusive && button->isChecked())
                for (int other = CUbAll; other <= CUbOP; ++other)
                    if (other != n)
                        m_grid->UB(other)->setChecked(false);
            Reload();
        });
    };
    auto* functions = new QMenu(this);
    auto* print = m_grid->prntMenu();
    if (m_level == InvoiceLevel::Member) {
        // Every menu entry goes through addEntry, so action(caption) can find it later by its
        // exact caption.
        addEntry(functions, QStringLiteral("1. Mahnung selektieren"), [this] { selectForReminder(ReminderStage::First); });
        addEntry(functions, QStringLiteral("2. Mahnung selektieren"), [this] { selectForReminder(ReminderStage::Second); });
        addEntry(functions, QStringLiteral("Storniert aktuelle Rechnung"), [this] { cancelCurrent(); });
        addEntry(functions, QStringLiteral("Setzt Stornierung bei aktueller Rechnung zurück"), [this] { uncancelCurrent(); });
        addEntry(functions, QStringLiteral("Überweisungen für selektierte Rechnungen erzeugen"), [this] { createDebitRows(); });
        addEntry(functions, QStringLiteral("Zahlungsziel manuell setzen"), [this] { setDueDate(); });
        addEntry(functions, QStringLiteral("Rechnung zurücksetzen"), [this] { resetMarked(); });
        m_grid->setupUB(MUbFunctions, QStringLiteral("Hilfs-Funktionen"), QStringLiteral("Hilfs-Funktionen"), {}, functions);
        toggle(MUbDD, QStringLiteral("DD"), QStringLiteral("Filter auf Druckdatum im gewählten Jahr"), false);
        toggle(MUbZD, QStringLiteral("ZD"), QStringLiteral("Filter auf Zahlungszieldatum im gewählten Jahr"), false);
        toggle(MUbOP, QStringLiteral("OP"), QStringLiteral("Filter auf alle offenen Rechnungen"), false);
        toggle(MUbAll, QStringLiteral("All"), QStringLiteral("Alle Rechnungen"), false);
        auto* sort = new QMenu(this);
        // The sort entries get the page's action list as well, next to the grid and context they
        // sort through.
        addPositionSortEntries(*sort, m_context, m_level, *m_grid, this, {}, m_actions);
        m_grid->setupUB(MUbSort, QStringLiteral("Sort."), QStringLiteral("Rechnungspositionen sortieren"), {}, sort);
        // The grid may have no print menu; then no print entries are added.
        if (print)
            addPrintEntries(print, QStringLiteral("Drucke &einzelne Rechnung"), QStringLiteral("Drucke &markierte Rechnungen"));
    } else {
        toggle(CUbAll, QStringLiteral("Alle"), QStringLiteral("Alle Rechnungen"), true);
        toggle(CUbDD, QStringLiteral("DD"), QStringLiteral("Filter auf Rechnungsdatum im gewählten Jahr"), true);
        toggle(CUbZD, QStringLiteral("ZD"), QStringLiteral("Filter auf Zahlungszieldatum im gewählten Jahr"), true);
        toggle(CUbOP, QStringLiteral("OP"), QStringLiteral("Filter auf alle offenen Rechnungen"), true);
        addEntry(functions, QStringLiteral("Rechnung zurücksetzen"), [this] { resetMarked(); });
        m_grid->setupUB(CUbFunctions, QStringLiteral("Funktionen"), QStringLiteral("Funktionen"), {}, functions);
        if (print)
            addPrintEntries(print, QStringLiteral("Druckt einzelne Rechnung"), QStringLiteral("Alle markierten Rechnungen drucken"));
    }
    if (m_grid->btPrint())
        m_grid->btPrint()->setVisible(true);

    // The grid's own insert and delete navigator actions are taken over: inserting writes an empty
    // invoice, and deleting goes through DeleteInvoicesOf.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewInvoice(); });
    m_grid->takeNavigatorAction(QStringLiteral("delete"), this, [this] { DeleteInvoices(); });
    connect(m_grid->Grid(), &QAbstractItemView::doubleClicked, this, [this] { OpenInvoice(); });
}

QAction* InvoicePage::addEntry(QMenu* menu, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    // The handler is moved into the connection; the action is also kept in m_actions for lookup by
    // caption.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_actions << action;
    return action;
}

QAction* InvoicePage::addDisabled(QMenu* menu, const QString& caption)
{
    // A disabled entry is still recorded, so a lookup by caption finds it, in its disabled state.
    QAction* action = menu->addAction(caption);
    action->setEnabled(false);
    m_actions << action;
    return action;
}

void InvoicePage::addPrintEntries(QMenu* menu, const QString& single, const QString& marked)
{
    // Without the report module (a test without it) there is nothing to print with.
    if (!m_context.reports()) {
        addDisabled(menu, single);
        addDisabled(menu, marked);
        return;
    }
    addEntry(menu, single, [this] { PrintCurrent(); });
    addEntry(menu, marked, [this] { PrintMarked(); });
}

QAction* InvoicePage::action(const QString& caption) const
{
    // Linear search on the exact text, mnemonic ampersand included, as in "Drucke &einzelne
    // Rechnung"; the first match wins, and nullptr means no such entry.
    for (QAction* a : m_actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

InvoicePageFilter InvoicePage::filter() const
{
    InvoicePageFilter f;
    // A host that supplies its own year decides; otherwise the hidden or visible spin box does.
    f.year = m_owner.year ? m_owner.year() : m_year->value();
    const bool member = m_level == InvoiceLevel::Member;
    // Both pages have the same four filters under different button numbers; for example, "OP" is
    // button 4 on both, while "All" is 5 on the member page and 1 on the club page.
    f.all = m_grid->UB(member ? int(MUbAll) : int(CUbAll))->isChecked();
    f.printedInYear = m_grid->UB(member ? int(MUbDD) : int(CUbDD))->isChecked();
    f.dueInYear = m_grid->UB(member ? int(MUbZD) : int(CUbZD))->isChecked();
    f.openOnly = m_grid->UB(member ? int(MUbOP) : int(CUbOP))->isChecked();
    return f;
}

// --- Opening ---------------------------------------------------------------------------------------

void InvoicePage::enter()
{
    // After the first successful opening, entering again only refreshes with the current filter.
    if (m_opened) {
        Reload();
        return;
    }
    const QString table = invoiceTables(m_level).header;
    // The query is handed over as a function that calls filter() when run. The year and toggles in
    // effect at that moment therefore decide the rows.
    const auto query = [this] {
        const InvoicePageFilter f = filter();
        return m_level == InvoiceLevel::Member ? memberInvoicesQuery(m_owner.idVe(), m_owner.recipient(), f)
                                               : clubInvoicesQuery(int(m_owner.recipient()), f);
    };
    try {
        WaitCursor wait;
        // The view name depends on the level; the read-only columns keep STATUS, SUMME, OSUMME,
        // SEL and the key out of grid editing.
        OpenBoundGrid(*m_grid, m_context, query, table,
                      m_level == InvoiceLevel::Member ? QStringLiteral("VE_REKOPF") : QStringLiteral("VE_RECHN_VEM"),
                      ReadOnlyColumns);
        // Set only on success. An Abort is silent and an Error is shown; in both cases the page
        // stays closed, and the next enter() tries again.
        m_opened = true;
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

bool InvoicePage::leave()
{
    if (!m_opened)
        return true;
    // If closing fails, leave() refuses and the page stays open.
    if (!m_grid->CloseDataset())
        return false;
    m_opened = false;
    return true;
}

void InvoicePage::Reload()
{
    // A no-op before enter() succeeded or after the dataset was closed elsewhere.
    if (!m_opened || !m_grid->CD().isOpen())
        return;
    WaitCursor wait;
    try {
        m_grid->Refresh();
    } catch (const Abort&) {
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
}

qint64 InvoicePage::currentId() const
{
    const RecordSet& set = m_grid->CD();
    // A closed or empty set gives 0; every caller treats an id of 0 or less as "nothing to do".
    if (!set.isOpen() || set.rowCount() == 0)
        return 0;
    return set.value(F_ID_RE).toInt64();
}

void InvoicePage::reloadOn(qint64 idRe)
{
    Reload();
    RecordSet& set = m_grid->CD();
    // Puts the cursor back on the given invoice; if the id is 0 or the row has left the list, it
    // goes to the first row. An empty list keeps no cursor.
    if (idRe <= 0 || !set.locate(F_ID_RE, Value(idRe))) {
        if (set.rowCount() > 0)
            set.gotoId(set.idAt(0));
    }
}

void InvoicePage::OpenInvoice()
{
    const qint64 id = currentId();
    // Pending edits are saved before the form opens, so the form reads what the grid shows.
    if (id <= 0 || !m_openForm || !m_grid->ApplyPendingUpdates())
        return;
    m_openForm(id);
    // Only the invoice's row is read again (the form may have changed its totals and state).
    m_grid->RefreshRow(F_ID_RE, Value(id));
}

void InvoicePage::DeleteInvoices()
{
    // The current id is taken before deleting; if that invoice itself was deleted, reloadOn falls
    // back to the first row.
    const qint64 current = currentId();
    if (DeleteInvoicesOf(m_context, m_level, *m_grid) > 0)
        reloadOn(current);
}

void InvoicePage::NewInvoice()
{
    const qint64 recipient = m_owner.recipient();
    // A new invoice needs a recipient from the owner and an opened page.
    if (recipient <= 0 || !m_opened)
        return;
    InvoiceResult result;
    try {
        WaitCursor wait;
        InvoiceWriter writer(m_context.mainDatabase(), m_context.settings());
        // Dated today and booked to the state's business year; an Error thrown by the writer is
        // turned into a Failed result with its message.
        result = writer.writeEmptyInvoice(m_level, int(recipient), QDate::currentDate(), m_context.state().gjahr);
    } catch (const Error& e) {
        result.outcome = InvoiceResult::Outcome::Failed;
        result.message = e.message();
    }
    if (!result.written()) {
        m_context.prompter().error(QStringLiteral("Rechnung konnte nicht angelegt werden")
                                   + (result.message.isEmpty() ? QString() : QStringLiteral("\n") + result.message));
        return;
    }
    // The new row is located and made current, so that OpenInvoice opens the new invoice.
    reloadOn(result.idRe);
    OpenInvoice();
}

// --- Reminders ------------------------------------------------------------------------------------

void InvoicePage::selectForReminder(ReminderStage stage)
{
    RecordSet& set = m_grid->CD();
    if (!set.isOpen())
        return;
    QList<qint64> due;
    // runGuarded reports failures itself and returns false. When vVerband is set, idVe is passed
    // as 0 together with the flag.
    if (!runGuarded([&] {
            WaitCursor wait;
            due = memberInvoicesDueForReminder(m_context.mainDatabase(), m_owner.recipient(),
                                               m_context.state().vVerband ? 0 : m_owner.idVe(),
                                               m_context.state().vVerband, stage, QDate::currentDate());
        }, m_context.prompter()))
        return;
    // Only invoices that are both due and present in the current list can be marked. Due invoices
    // hidden by the filter stay unmarked. Earlier marks are cleared first.
    const std::unordered_set<qint64> marked(due.begin(), due.end());
    const int field = set.fieldIndex(F_ID_RE);
    std::vector<RecordSet::RowId> rows;
    for (int row = 0; row < set.rowCount(); ++row)
        if (marked.count(set.valueOf(set.idAt(row), field).toInt64()))
            rows.push_back(set.idAt(row));
    set.clearMarks();
    set.markRows(rows);
    if (set.rowCount() > 0)
        set.gotoId(set.idAt(0));
}

// --- State changes --------------------------------------------------------------------------------

bool InvoicePage::bookkeepingAllows()
{
    // A cancellation concerns the books: it needs the client's bookkeeping and an open year.
    TDMBu* books = m_context.bookkeeping();
    // Connecting comes first; a failed connection blocks the change. With no bookkeeping object
    // the change is allowed; otherwise the business year must not be finished.
    if (!m_context.connectBookkeeping())
        return false;
    return !books || !books->JahrFinished(m_context.businessYear());
}

bool InvoicePage::changeState(qint64 idRe, InvoiceStateChange change)
{
    if (idRe <= 0 || !m_grid->ApplyPendingUpdates())
        return false;
    // runReported shows any error through the prompter and returns whether the transaction went
    // through.
    const bool done = UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { changeInvoiceState(t, m_level, idRe, change); },
        m_context.prompter());
    // Refreshed whether or not the change succeeded, so the row always shows the stored state.
    m_grid->RefreshRow(F_ID_RE, Value(idRe));
    return done;
}

void InvoicePage::cancelCurrent()
{
    // With no current row, changeState gets 0 and returns false without touching the database.
    if (bookkeepingAllows())
        changeState(currentId(), InvoiceStateChange::Cancel);
}

void InvoicePage::uncancelCurrent()
{
    if (bookkeepingAllows())
        changeState(currentId(), InvoiceStateChange::Uncancel);
}

void InvoicePage::setDueDate()
{
    const qint64 id = currentId();
    if (id <= 0 || !m_grid->ApplyPendingUpdates())
        return;
    // The dialog starts at the row's ZAHLZIEL, or at today when that is empty or invalid; a
    // cancelled dialog changes nothing.
    QDate date = m_grid->CD().value(QStringLiteral("ZAHLZIEL")).toDate();
    if (!date.isValid())
        date = QDate::currentDate();
    if (!m_context.inputDate(QStringLiteral("Zahlungsziel"), date))
        return;
    UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { InvoiceEdits::setDueDate(t, m_level, {id}, date); },
        m_context.prompter());
    m_grid->RefreshRow(F_ID_RE, Value(id));
}

void InvoicePage::resetMarked()
{
    const QList<qint64> ids = m_grid->markedKeys(F_ID_RE);
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    if (m_context.prompter().askYesNo(
            QStringLiteral("Bei allen markierten Rechnungen im Entwurfsstatus (!), wird der Status auf\n\"Zurückgesetzt\" (Z) "
                           "gesetzt und damit automatisch die Sollstellung aller Rechnungspositionen\nzurückgesetzt. Damit "
                           "ist eine wiederholte Rechnungslegung möglich!\n\nDie zurückgesetzte Rechnung kann anschließend "
                           "gelöscht werden oder \nsollte einen anderen Status (z.B. \"Storniert\") erhalten.\n\nWeiter?"))
        != Prompter::Answer::Yes)
        return;
    if (!m_grid->ApplyPendingUpdates())
        return;
    const qint64 current = currentId();
    // Each invoice in a transaction of its own: a refused one leaves the others reset.
    for (int i = 0; i < ids.size(); ++i) {
        m_context.setPercent(i + 1, ids.size());
        try {
            UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& t) {
                changeInvoiceState(t, m_level, ids.at(i), InvoiceStateChange::ToReset);
            });
        } catch (const Error&) {
            m_context.prompter().error(
                QStringLiteral("Kein Entwurfsstatus oder bereits Zahlungseingänge\nRücksetzen nicht möglich."));
        }
    }
    // 0 of 0 clears the progress display once the loop ends.
    m_context.setPercent(0, 0);
    reloadOn(current);
}

// --- Printing -------------------------------------------------------------------------------------

void InvoicePage::PrintCurrent()
{
    const qint64 id = currentId();
    if (id <= 0 || !m_grid->ApplyPendingUpdates())
        return;
    printInvoices(m_context, m_level, {id}, this);
    // The list is reloaded after printing and stays on the printed invoice.
    reloadOn(id);
}

void InvoicePage::PrintMarked()
{
    const QList<qint64> ids = m_grid->markedKeys(F_ID_RE);
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    if (!m_grid->ApplyPendingUpdates())
        return;
    const qint64 current = currentId();
    printInvoices(m_context, m_level, ids, this);
    // The cursor returns to the invoice that was current before printing, not to a printed one.
    reloadOn(current);
}

// --- Debit rows -----------------------------------------------------------------------------------

void InvoicePage::createDebitRows()
{
    if (!m_context.connectBookkeeping())
        return;
    Prompter& prompter = m_context.prompter();
    const QList<qint64> ids = m_grid->markedKeys(F_ID_RE);
    QStringList errors;
    int created = 0;
    // The payee is read once, in a read-only unit. Without it, the error is shown at once and
    // again in the final report, and no invoice is processed.
    std::optional<DebitPayee> payee;
    if (!runGuarded([&] {
            payee = UnitOfWork::read(m_context.mainDatabase(),
                                     [&](db::Transaction& t) { return readDebitPayee(t, m_owner.idVe()); });
        }, prompter))
        return;
    if (!payee) {
        prompter.error(QStringLiteral("Daten Zahlungsempfänger fehlen"));
        errors << QStringLiteral("Daten Zahlungsempfänger fehlen");
    }
    // Each invoice runs in its own transaction. An exception stops the remaining invoices, but the
    // ones already created stay written.
    for (int i = 0; payee && i < ids.size(); ++i) {
        MemberDebit debit;
        QString refused;
        bool pending = false;
        try {
            UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& t) {
                // The invoice stays locked until its row is written: another seat never debits it too.
                lockInvoiceForOrder(t, InvoiceLevel::Member, ids.at(i));
                debit = memberDebitRow(t, *payee, ids.at(i));
                pending = paymentOrderPending(t, InvoiceLevel::Member, ids.at(i));
                // A transfer is written only for a debit row with no pending payment order;
                // CreateSEPAUeberW returns a refusal text or an empty string.
                if (debit.outcome == MemberDebit::Outcome::Row && !pending)
                    refused = CreateSEPAUeberW(t, debit.row, TransferLevel::Club);
            });
        } catch (const std::exception& e) {
            reportFailure(e, prompter);
            break;
        }
        // Outcomes are checked in order: a pending order first, then a missing account, a zero or
        // negative amount, not open, refusal, and finally success.
        if (pending) {
            errors << QStringLiteral("RENR ") + debit.renr + QStringLiteral(", ") + OrderPending;
        } else if (debit.outcome == MemberDebit::Outcome::NoAccount) {
            errors << QStringLiteral("RENR ") + debit.renr + QStringLiteral(", Kontodaten Rechnungsempfänger fehlen.");
        } else if (debit.outcome == MemberDebit::Outcome::NoAmount) {
            errors << QStringLiteral("RENR ") + debit.renr
                          + QStringLiteral(", Betrag nicht größer 0: Die Rechnung ist ausgeglichen oder überzahlt "
                                           "(bitte die Zahlungen prüfen), Überweisung wird nicht angelegt.");
        } else if (debit.outcome == MemberDebit::Outcome::NotOpen) {
            const QString text = QStringLiteral("Rechnung ") + debit.renr
                                 + QStringLiteral("\nnoch nicht gedruckt oder schon bezahlt.\nÜberweisung wird nicht angelegt.\n");
            // For a not-open invoice the user may abort only when more invoices follow; for the
            // last one the text is just shown. Neither case goes into the error list.
            if (i + 1 < ids.size()) {
                if (prompter.askYesNo(text + QStringLiteral("Abbrechen ?")) == Prompter::Answer::Yes)
                    break;
            } else {
                prompter.error(text);
            }
        } else if (!refused.isEmpty()) {
            if (prompter.askYesNo(refused + QStringLiteral("\nAbbrechen?")) == Prompter::Answer::Yes)
                break;
        } else {
            ++created;
        }
    }
    // The open transfer list is reloaded only when something was created.
    if (created > 0)
        ReloadOpenList(m_context, QStringLiteral("TfUebWList"));
    // The count is reported only when no error was collected. For example, with three marked
    // invoices and one without account data, two transfers are created, but only the error list is
    // shown.
    if (errors.isEmpty())
        prompter.information(QString::number(created) + QStringLiteral(" Überweisungen wurden erzeugt"));
    else
        prompter.error(QStringLiteral("Fehler aufgetreten:\n") + errors.join(QLatin1Char('\n')));
}

} // namespace qel
