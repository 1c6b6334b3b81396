/*
 * Runs the invoice list window: a grid of invoice headers above a grid of the current invoice's
 * positions, with a year spin box, print options and an SQL pre-filter on invoice and print dates.
 * Rebuilt() rereads the header list through filter(), and an AfterScroll hook reloads the
 * positions, with m_positionsOf remembering which invoice they show (-1 forces a reread). The menu
 * commands act on the current row or the marked rows, mostly in one UnitOfWork transaction, and
 * then reloadOn() rereads the list and returns to the invoice that was current. The OP, ZD and NR
 * buttons and the last invoice number are kept per user across sessions.
 */
#include "billing/ui/TfRechnungen.h"

#include "billing/InvoiceEdits.h"
#include "billing/PartialPayments.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/PaymentOrderCommand.h"
#include "billing/ui/PositionSortMenu.h"
#include "billing/ui/TfReCrossTabDlg.h"
#include "billing/ui/TfRechnungMG.h"
#include "bookkeeping/BookkeepingModule.h"
#include "reports/TQELR.h"

#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/UserValues.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Storage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_set>

namespace qel {

namespace {

// Key under which the header grid's layout is stored.
const QString FormKey = QStringLiteral("RECHNUNGK");
const QString PositionsKey = QStringLiteral("RECHNUNGP");
const QString F_ID_RE = QStringLiteral("ID_RE");
const QString F_RENR = QStringLiteral("RENR");
// Warning shown by every command on marked invoices when none is marked.
const QString NothingMarked = QStringLiteral("Nichts ausgewählt!");
// Settings section of the stored filter buttons.
const QString Section = QStringLiteral("QEL");

// The host buttons of the header grid.
enum Ub { UbFunctions = 1, UbDD, UbZD, UbOP, UbAll, UbV, UbNR, UbLast, UbSort };

// Columns the list shows but never writes: keys, totals and the state (states change only
// through the checked commands, which release charges and recompute totals as they must).
const QStringList ReadOnlyColumns = {QStringLiteral("ID_RE"), QStringLiteral("STATUS"), QStringLiteral("SUMME"),
                                     QStringLiteral("OSUMME"), QStringLiteral("SEL")};

// Every date field of the pre-filter is made here, so all four are built the same way.
DateEdit* dateEdit(QWidget* parent)
{
    return new DateEdit(parent);
}

// The filter-button settings are the user's; registered on first use, then read as they stand.
bool storedFlag(TStorage& settings, const QString& name)
{
    // An item that is already registered is simply read.
    try {
        return settings.ReadItem(Section, name).toBool();
    } catch (const Error&) {
    }
    try {
        // A missing item is registered as a user setting with false as its value; if even that
        // fails the button starts unchecked.
        return settings.CheckItem(Section, name, StorageDataType::Boolean, false, tStoragetyp::stUser).toBool();
    } catch (const Error&) {
        return false;
    }
}

} // namespace

TfRechnungen::TfRechnungen(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Rechnungen"), QStringLiteral("fRechnungen"), FormKey, parent),
      m_level(context.state().vVerband ? InvoiceLevel::Club : InvoiceLevel::Member),
      m_marks(m_level, context.state().CurrentUser)
{
    // The level follows the edition: with vVerband the list shows federation invoices to clubs,
    // otherwise club invoices to members.
    resize(1200, 760);
    // Kept in a member so the form can be replaced; OeffneRechnungskopf calls it and does nothing
    // while it is empty.
    m_openForm = [this](TfRechnungen&, qint64 idRe) { return openInvoiceForm(m_context, m_level, idRe, this); };
    buildUi();
    // The grid is not open yet, so the valueChanged handler's Rebuilt() returns at once and the
    // list is read only by openGrid.
    m_year->setValue(m_context.state().gjahr > 0 ? m_context.state().gjahr : QDate::currentDate().year());
    m_club = m_context.state().pID_VE;
    // Member invoices start filtered on the current club when there is one.
    if (m_level == InvoiceLevel::Member && m_club > 0)
        m_frame->UB(UbV)->setChecked(true);
    // The filter buttons come back as the user left them.
    TStorage& settings = m_context.settings();
    m_frame->UB(UbOP)->setChecked(storedFlag(settings, QStringLiteral("REFILTER_OP")));
    m_frame->UB(UbZD)->setChecked(storedFlag(settings, QStringLiteral("REFILTER_ZD")));
    m_frame->UB(UbNR)->setChecked(storedFlag(settings, QStringLiteral("REFILTER_NR")));

    // The dates are set after the year, so they replace the year range that EGJahrChange set: both
    // ranges run from 1 January of this year to today.
    const QDate today = QDate::currentDate();
    for (DateEdit* from : {m_dateFrom, m_printDateFrom})
        from->setDate(QDate(today.year(), 1, 1));
    for (DateEdit* to : {m_dateTo, m_printDateTo})
        to->setDate(today);

    // The marks of an earlier session are not this session's.
    UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& t) { m_marks.clear(t); });
    // The marks were cleared first, so the list opens with no leftover marks.
    openGrid();
    // Without it the window starts without a last invoice.
    m_lastRenr = ReadUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTRENR"), {});
    placeAndScale();
}

TfRechnungen::~TfRechnungen()
{
    // Positions close before headers, whose AfterScroll hook would otherwise reload them.
    m_positions->CloseDataset();
    m_frame->CloseDataset();
}

void TfRechnungen::buildUi()
{
    // The invoices' grid goes into the splitter above the positions.
    QVBoxLayout* layout = windowLayout();
    // Taken out of the window's layout and put back into the splitter further down.
    layout->removeWidget(m_frame);

    // Year, print options and the SQL pre-filter.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr:"), this));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("EGJahr"));
    // Also bounds the ranges EGJahrChange builds from the year.
    m_year->setRange(1990, 2100);
    top->addWidget(m_year);
    m_printAbort = new QPushButton(QStringLiteral("Druck abbrechen"), this);
    m_printAbort->setEnabled(false);
    top->addWidget(m_printAbort);
    m_preview = new QRadioButton(QStringLiteral("Drucke in Druckvorschau"), this);
    m_printer = new QRadioButton(QStringLiteral("Drucke direkt auf Drucker"), this);
    m_duplex = new QCheckBox(QStringLiteral("Duplexdruck (Jede Rechnung auf neuem Blatt)"), this);
    m_preview->setObjectName(QStringLiteral("rbPreview"));
    m_printer->setObjectName(QStringLiteral("rbPrinter"));
    m_duplex->setObjectName(QStringLiteral("cbDuplex"));
    m_printAbort->setObjectName(QStringLiteral("btDruckabort"));
    m_preview->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_preview, m_printer, m_duplex})
        top->addWidget(w);
    // The button only raises m_abort; the print runs read and reset it.
    connect(m_printAbort, &QPushButton::clicked, this, [this] { m_abort = true; });
    top->addStretch(1);
    layout->addLayout(top);

    auto* filterBox = new QGroupBox(QStringLiteral("SQL-Filter (Vorauswahl)"), this);
    auto* filterRow = new QHBoxLayout(filterBox);
    m_dateOn = new QCheckBox(QStringLiteral("Datum"), filterBox);
    m_dateFrom = dateEdit(filterBox);
    m_dateTo = dateEdit(filterBox);
    m_printDateOn = new QCheckBox(QStringLiteral("Druckdatum"), filterBox);
    m_printDateFrom = dateEdit(filterBox);
    m_printDateTo = dateEdit(filterBox);
    filterRow->addWidget(m_dateOn);
    filterRow->addWidget(new QLabel(QStringLiteral("von:"), filterBox));
    filterRow->addWidget(m_dateFrom);
    filterRow->addWidget(new QLabel(QStringLiteral("bis:"), filterBox));
    filterRow->addWidget(m_dateTo);
    filterRow->addSpacing(16);
    filterRow->addWidget(m_printDateOn);
    filterRow->addWidget(new QLabel(QStringLiteral("von:"), filterBox));
    filterRow->addWidget(m_printDateFrom);
    filterRow->addWidget(new QLabel(QStringLiteral("bis:"), filterBox));
    filterRow->addWidget(m_printDateTo);
    filterRow->addStretch(1);
    layout->addWidget(filterBox);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_positions = new TfrTabG(splitter);
    m_positions->setObjectName(QStringLiteral("frTabPos"));
    // Makes the positions grid show charges with their decimals.
    ShowChargeDecimals(*m_positions);
    splitter->addWidget(m_frame);
    splitter->addWidget(m_positions);
    // The headers get three parts of the height, the positions one part.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(ok);
    layout->addLayout(okRow);
    // OK only closes the window; closeEvent does the storing and may refuse.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    buildFunctionMenu();
    m_frame->setupUB(UbFunctions, QStringLiteral("Hilfs-Funktionen"), QStringLiteral("Hilfs-Funktionen"), {}, m_functions);
    const auto toggle = [this](int n, const QString& caption, const QString& hint) {
        // Every toggle button rereads the list; filter() reads its checked state.
        QToolButton* button = m_frame->setupUB(n, caption, hint, [this] { Rebuilt(); });
        button->setCheckable(true);
    };
    toggle(UbDD, QStringLiteral("DD"), QStringLiteral("Filter auf Druckdatum im gewählten Jahr"));
    toggle(UbZD, QStringLiteral("ZD"), QStringLiteral("Filter auf Zahlungszieldatum im gewählten Jahr"));
    toggle(UbOP, QStringLiteral("OP"), QStringLiteral("Filter auf alle offenen Rechnungen"));
    toggle(UbAll, QStringLiteral("All"), QStringLiteral("Alle Rechnungen"));
    toggle(UbV, QStringLiteral("V"), QStringLiteral("Rechnungen des aktuellen Vereins"));
    toggle(UbNR, QStringLiteral("NR"), QStringLiteral("Filter auf neue, nicht gedruckte Rechnungen"));
    m_frame->setupUB(UbLast, QStringLiteral("Letzte"), QStringLiteral("Gehe zur zuletzt bearbeiteten Rechnung"),
                     [this] { goToLastInvoice(); });
    auto* sortMenu = new QMenu(this);
    // A new sort order is shown at once: m_positionsOf = -1 makes loadPositions reread the current
    // invoice's positions.
    addPositionSortEntries(*sortMenu, m_context, m_level, *m_frame, this, [this] {
        m_positionsOf = -1;
        loadPositions();
    }, m_actions);
    m_frame->setupUB(UbSort, QStringLiteral("Sort."), QStringLiteral("Rechnungspositionen sortieren"), {}, sortMenu);
    buildPrintMenu();

    m_positions->setupUB(1, QStringLiteral("Auf"), QStringLiteral("Position nach oben"), [this] { movePosition(-1); });
    m_positions->setupUB(2, QStringLiteral("Ab"), QStringLiteral("Position nach unten"), [this] { movePosition(1); });

    // Insert and delete in the navigator run the window's own commands instead of editing the
    // grid.
    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newManualInvoice(); });
    m_frame->takeNavigatorAction(QStringLiteral("delete"), this, [this] { deleteInvoices(); });
    // Editing a row in the grid opens the invoice's form instead.
    m_frame->setEditedByForm([this] { OeffneRechnungskopf(); });

    connect(m_year, &QSpinBox::valueChanged, this, [this] { EGJahrChange(); });
    connect(m_dateOn, &QCheckBox::toggled, this, [this] { Rebuilt(); });
    connect(m_printDateOn, &QCheckBox::toggled, this, [this] { Rebuilt(); });
    for (DateEdit* edit : {m_dateFrom, m_dateTo, m_printDateFrom, m_printDateTo})
        connect(edit, &DateEdit::editingFinished, this, [this, edit] {
            // Skipped while filterDatesReadable names a field, and while neither date filter is
            // on, since the dates then change nothing.
            if (m_checkingDates || (!m_dateOn->isChecked() && !m_printDateOn->isChecked()))
                return;
            // A message box taking the focus (the field's own, say) is no leaving of the field.
            if (QApplication::activeModalWidget())
                return;
            // Left with a text that is no date: the field marks it itself (and says why when left
            // by the keyboard) and the list stays as it is. Return in the field goes on to
            // Rebuilt(), which names the entry.
            if (!edit->hasValidInput() && !edit->hasFocus())
                return;
            Rebuilt();
        });
}

// The action is kept in m_actions so action() can find it by caption.
QAction* TfRechnungen::addEntry(QMenu* menu, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_actions << action;
    return action;
}

// Compares text() as given to addEntry, so a caption with an ampersand must be passed with it; an
// unknown caption gives nullptr.
QAction* TfRechnungen::action(const QString& caption) const
{
    for (QAction* a : m_actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfRechnungen::buildFunctionMenu()
{
    m_functions = new QMenu(this);
    QMenu* m = m_functions;
    // Also offered in the print menu's marking entries.
    addEntry(m, QStringLiteral("Nicht gedruckte Rechnungen markieren"), [this] { markInvoices(InvoiceMarking::NotPrinted); });
    addEntry(m, QStringLiteral("1. Mahnung markieren"), [this] { markForReminder(1); });
    addEntry(m, QStringLiteral("2. Mahnung markieren"), [this] { markForReminder(2); });
    m->addSeparator();
    addEntry(m, QStringLiteral("Storniert aktuelle Rechnung"), [this] { cancelCurrent(); });
    addEntry(m, QStringLiteral("Setzt Stornierung bei aktueller Rechnung zurück"), [this] { uncancelCurrent(); });
    m->addSeparator();
    addEntry(m, QStringLiteral("Zahlungsziel bei markierten Rechnungen manuell setzen"), [this] { setDueDateOfMarked(); });
    QMenu* byKind = m->addMenu(QStringLiteral("offene u. Entwurfs- Rechnungen je nach Zahlungsart markieren ..."));
    addEntry(byKind, QStringLiteral("Lastschrift - jährlich "), [this] { markInvoices(InvoiceMarking::DebitYearly); });
    addEntry(byKind, QStringLiteral("Lastschrift - halbjährlich"), [this] { markInvoices(InvoiceMarking::DebitHalfYearly); });
    addEntry(byKind, QStringLiteral("Alle Lastschriften (J+H)"), [this] { markInvoices(InvoiceMarking::DebitAll); });
    addEntry(byKind, QStringLiteral("Überweisung"), [this] { markInvoices(InvoiceMarking::Transfer); });
    addEntry(byKind, QStringLiteral("Barzahlung"), [this] { markInvoices(InvoiceMarking::Cash); });
    addEntry(byKind, QStringLiteral("keine ZA angegeben"), [this] { markInvoices(InvoiceMarking::NoPaymentKind); });
    addEntry(m, QStringLiteral("Zahlungsart und -modus mit Zahlungspflichtigem synchronisieren"), [this] { syncPaymentKind(); });
    m->addSeparator();
    QMenu* transfers = m->addMenu(QStringLiteral("Überweisungen für selektierte Rechnungen erzeugen ..."));
    transfers->menuAction()->setToolTip(
        QStringLiteral("(bei halbjährl. Lastschrift wird nur halber Rechnungsbetrag in Lastschrift übernommen) "));
    transfers->menuAction()->setStatusTip(transfers->menuAction()->toolTip());
    addEntry(transfers, QStringLiteral("wenn Zahlungsart Lastschrift"), [this] { createPaymentOrders(PaymentOrderMode::Debit); });
    addEntry(transfers, QStringLiteral("wenn Zahlungsart Überweisung"), [this] { createPaymentOrders(PaymentOrderMode::Transfer); });
    m->addSeparator();
    const QString paymentHint = QStringLiteral("Erfordert Auswahl eines aktuellen Vereins und  gesetzten V-Filter in Rechnungen");
    // The two booking actions are collected so the menu can enable or disable them each time it
    // opens.
    for (QAction* booking :
         {addEntry(m, QStringLiteral("f. markierte Rechnungen mit Zahlungsart Lastschrift ZE verbuchen (s.Hilfstext unten)"),
                   [this] { bookMarkedPayments(true); }),
          addEntry(m, QStringLiteral("f. markierte Rechnungen ZE verbuchen (ohne Berücksicht. der Zahlungsart) (s.Hilfstext unten)"),
                   [this] { bookMarkedPayments(false); })}) {
        booking->setToolTip(paymentHint);
        booking->setStatusTip(paymentHint);
        m_paymentBookings << booking;
    }
    addEntry(m, QStringLiteral("Ausstehende Buchungen von Zahlungseingängen nachholen"), [this] { bookPendingPayments(); });
    // The club edition books payments of one club only: the current one, with the list showing it.
    m->setToolTipsVisible(true);
    connect(m, &QMenu::aboutToShow, this, [this] {
        // Club-level invoices can always be booked; member invoices only with a current club and
        // the V filter on, so the list shows that club alone.
        const bool allowed = m_level == InvoiceLevel::Club || (m_club > 0 && m_frame->UB(UbV)->isChecked());
        for (QAction* booking : std::as_const(m_paymentBookings))
            booking->setEnabled(allowed);
    });
    m->addSeparator();
    addEntry(m, QStringLiteral("Für selektierte Rechnungen Rechnungssumme u. Offener Betrag neu berechnen"),
             [this] { recomputeMarked(); });
    addEntry(m, QStringLiteral("Aktuelle Rechnung auf \"Bezahlt\" setzen (inkl.aller Positionen)"), [this] { paidWithoutBooking(); });
    addEntry(m, QStringLiteral("Datum bei markierten Rechnungen setzen"), [this] { setDateOfMarked(); });
    addEntry(m, QStringLiteral("Text in JAHR bei allen markierten Rechnungen setzen"), [this] { setBillingYearTextOfMarked(); });
    addEntry(m, QStringLiteral("Druckdatum bei markierten Rechnungen löschen"), [this] { clearPrintDateOfMarked(); });
    addEntry(m, QStringLiteral("Status bei markierten Rechnungen auf \"E\" setzen, Druckdatum löschen"), [this] { marked2Draft(); });
    addEntry(m, QStringLiteral("Status bei markierten Rechnungen auf \"Z\" setzen, Sollstellung zurücksetzen"),
             [this] { marked2Reset(); });
    m->addSeparator();
    // At member level the crosstab covers only the current club; showCrosstab refuses without one.
    addEntry(m, m_level == InvoiceLevel::Member ? QStringLiteral("Rechnungsübersicht als Kreuztabelle (nur aktueller Verein)")
                                                : QStringLiteral("Rechnungsübersicht als Kreuztabelle"),
             [this] { showCrosstab(); });
    addEntry(m, QStringLiteral("Rechnungsexport für Serienbrief"), [this] { exportForSerialLetters(); });
}

void TfRechnungen::buildPrintMenu()
{
    // The print menu belongs to the header grid; its marking entries come first.
    QMenu* print = m_frame->prntMenu();
    m_markMenu = print->addMenu(QStringLiteral("Markieren von Rechnungen ..."));
    addEntry(m_markMenu, QStringLiteral("bisher nicht gedruckte Rechnungen"), [this] { markInvoices(InvoiceMarking::NotPrinted); });
    addEntry(m_markMenu, QStringLiteral("bisher nicht gedruckte Rechnungen mit E-Mail-Adresse"),
             [this] { markInvoices(InvoiceMarking::NotPrintedWithEmail); });
    addEntry(m_markMenu, QStringLiteral("Rechnungen mit bekannter E-Mail-Adresse"), [this] { markInvoices(InvoiceMarking::WithEmail); });
    addEntry(m_markMenu, QStringLiteral("Rechnungen ohne bekannter E-Mail-Adresse"),
             [this] { markInvoices(InvoiceMarking::WithoutEmail); });
    print->addSeparator();
    addEntry(print, QStringLiteral("Druckt &einzelne Rechnung"), [this] { DruckeEinzelrechnung(); });
    addEntry(print, QStringLiteral("Druckt alle &markierten Rechnungen (auch als Sammelreport in PDF)"),
             [this] { DruckeMarkierteRechnungen(printMode()); });
    addEntry(print, QStringLiteral("Erzeugt für alle markierten Rechnungen einzelne PDF-Dateien"), [this] { exportPdfFiles(); });
    addEntry(print, QStringLiteral("Versendet alle markierten Rechnungen als PDF per E-Mail"), [this] { mailInvoices(); });
    print->addSeparator();
    QMenu* reminders = print->addMenu(QStringLiteral("Für markierte Rechnungen Mahnungen drucken ..."));
    addEntry(reminders, QStringLiteral("1. Mahnung drucken"), [this] { DruckeMahnungen(1, printMode()); });
    addEntry(reminders, QStringLiteral("2. Mahnung drucken"), [this] { DruckeMahnungen(2, printMode()); });
    QMenu* reminderFiles = print->addMenu(QStringLiteral("Für markierte Rechnungen Mahnungen als PDF-Datei erzeugen ..."));
    addEntry(reminderFiles, QStringLiteral("1. Mahnung"), [this] { remindersAsPdf(1); });
    addEntry(reminderFiles, QStringLiteral("2. Mahnung"), [this] { remindersAsPdf(2); });
    print->addSeparator();
    addEntry(print, QStringLiteral("&Offene Rechnungen"), [this] { printOpenInvoices(); });
    addEntry(print, QStringLiteral("Offene Rechnungen mit &Teilzahlungen"), [this] { showPartialPayments(); });
    addEntry(print, QStringLiteral("Jahresübersicht  gesamt"), [this] { printYearOverview(); });
    QMenu* single = print->addMenu(QStringLiteral("Jahresübersicht  einzeln"));
    // The letter picks the sort order: 'M' by MNR, 'G' by Garten.
    addEntry(single, QStringLiteral("sortiert nach MNR"), [this] { printYearOverviewPerRecipient('M'); });
    addEntry(single, QStringLiteral("sortiert nach Garten"), [this] { printYearOverviewPerRecipient('G'); });
    m_frame->btPrint()->setVisible(true);
}

// --- Data ---------------------------------------------------------------------------------------

InvoiceListFilter TfRechnungen::filter() const
{
    // Everything the list query needs, taken fresh from the widgets each time the list is read.
    InvoiceListFilter f;
    f.level = m_level;
    f.year = m_year->value();
    f.all = m_frame->UB(UbAll)->isChecked();
    f.dueInYear = m_frame->UB(UbZD)->isChecked();
    f.openOnly = m_frame->UB(UbOP)->isChecked();
    f.clubOnly = m_frame->UB(UbV)->isChecked();
    f.newOnly = m_frame->UB(UbNR)->isChecked();
    f.clubId = m_club;
    // A date range enters the filter only while its check box is on; the dates are taken as they
    // stand.
    if (m_dateOn->isChecked())
        f.invoiceDate = DateRange{m_dateFrom->date(), m_dateTo->date()};
    if (m_printDateOn->isChecked())
        f.printDate = DateRange{m_printDateFrom->date(), m_printDateTo->date()};
    return f;
}

void TfRechnungen::openGrid()
{
    const QString table = invoiceTables(m_level).header;
    // Closing the header data set saves the filter buttons before the grid's own close handling.
    m_frame->setBeforeCloseHandler([this](TfrTabG& f) {
        storeFilterButtons();
        f.CDBeforeClose();
    });
    // Each scroll in the headers reloads the positions; loadPositions skips an invoice already
    // shown.
    m_frame->CD().addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) { loadPositions(); });
    // The query is a function so that every reread builds it again from filter().
    OpenBoundGrid(*m_frame, m_context, [this] { return invoiceListQuery(filter()); }, table, FormKey, ReadOnlyColumns);
    loadPositions();
}

void TfRechnungen::loadPositions()
{
    // With no current invoice the id is 0, so the positions of id 0 are opened, an empty list.
    const qint64 id = currentId();
    // m_positionsOf is -1 after a forced reread; no real id is -1, so the check then fails.
    if (id == m_positionsOf && m_positions->CD().isOpen())
        return;
    m_positionsOf = id;
    try {
        // A close the grid refuses leaves the old positions in place.
        if (m_positions->CD().isOpen() && !m_positions->CloseDataset())
            return;
        // The positions are shown here; they are edited in the invoice's form.
        OpenBoundGrid(*m_positions, m_context, [this, id] { return invoicePositionsQuery(m_level, id); }, QString(),
                      PositionsKey);
    } catch (const Error& e) {
        // A failed read is shown as a message and the window stays usable.
        m_context.prompter().error(e.message());
    }
}

qint64 TfRechnungen::currentId() const
{
    const RecordSet& set = m_frame->CD();
    // 0 when the list is closed or has no current row.
    if (!set.isOpen() || set.currentId() == 0)
        return 0;
    return set.value(F_ID_RE).toInt64();
}

QList<qint64> TfRechnungen::markedIds() const
{
    // Read from the grid's marks, not from the marks table.
    return m_frame->markedKeys(F_ID_RE);
}

void TfRechnungen::storeFilterButtons()
{
    TStorage& settings = m_context.settings();
    try {
        // Only OP, ZD and NR are stored; DD, All and V start unchecked on each opening.
        for (const auto& [name, ub] : {std::pair{QStringLiteral("REFILTER_OP"), int(UbOP)},
                                       std::pair{QStringLiteral("REFILTER_ZD"), int(UbZD)},
                                       std::pair{QStringLiteral("REFILTER_NR"), int(UbNR)}}) {
            // Registers the item first if it is missing, so the write has an item to go to.
            storedFlag(settings, name);
            settings.WriteItem(Section, name, m_frame->UB(ub)->isChecked());
        }
    } catch (const Error&) {
        // The buttons start up again next time; nothing else depends on them.
    }
}

bool TfRechnungen::filterDatesReadable()
{
    // Naming a field moves the focus to it; the field left so must not apply the filter again.
    const QScopedValueRollback checking(m_checkingDates, true);
    Prompter& prompter = m_context.prompter();
    // Only a range whose check box is on must be readable; the print range is checked only once
    // the invoice range has passed.
    if (m_dateOn->isChecked() && !InputReadable(prompter, {m_dateFrom, m_dateTo}))
        return false;
    return !m_printDateOn->isChecked() || InputReadable(prompter, {m_printDateFrom, m_printDateTo});
}

void TfRechnungen::Rebuilt()
{
    // Nothing to reread before openGrid or after the close.
    if (!m_frame->CD().isOpen())
        return;
    if (!filterDatesReadable())
        return;
    // The positions are read again too: a form or a run may have changed those of the
    // invoice the list stays on.
    m_positionsOf = -1;
    // ReloadList runs before loadPositions so the positions belong to the invoice current after
    // the reread.
    ReloadList();
    loadPositions();
}

void TfRechnungen::EGJahrChange()
{
    const int year = m_year->value();
    // The blockers keep the four edits from signalling while they are set; the list is reread
    // once, at the end.
    QSignalBlocker a(m_dateFrom), b(m_dateTo), c(m_printDateFrom), d(m_printDateTo);
    // For 2023 both ranges become 1 January 2023 to 31 December 2023.
    m_dateFrom->setDate(QDate(year, 1, 1));
    m_dateTo->setDate(QDate(year, 12, 31));
    m_printDateFrom->setDate(m_dateFrom->date());
    m_printDateTo->setDate(m_dateTo->date());
    Rebuilt();
}

void TfRechnungen::clubSynchro(int idVe)
{
    // Only a change of club rereads the list.
    if (idVe == m_club)
        return;
    m_club = idVe;
    Rebuilt();
}

void TfRechnungen::reloadOn(qint64 idRe)
{
    Rebuilt();
    // With 0 or less the list stays on whatever row the reread leaves.
    if (idRe > 0)
        m_frame->CD().locate(F_ID_RE, Value(idRe));
    // Needed when locate moves nowhere new; a reload already done by the scroll hook is skipped.
    loadPositions();
}

// --- Marks ----------------------------------------------------------------------------------------

void TfRechnungen::markInvoices(InvoiceMarking marking)
{
    WaitCursor wait;
    // The grid's marks are cleared first, so a failed marking leaves nothing marked.
    m_frame->CD().clearMarks();
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { m_marks.mark(t, marking); },
                                 m_context.prompter()))
        return;
    // The marks live in their own table: the rows shown are unchanged and need no reread.
    Markiere_SEL();
}

void TfRechnungen::Markiere_SEL()
{
    QList<qint64> ids;
    // A failed read is reported and the grid keeps the marks it has.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { ids = m_marks.marked(t); },
                                 m_context.prompter()))
        return;
    // A set makes each row's test one lookup instead of a search through the list.
    const std::unordered_set<qint64> marked(ids.begin(), ids.end());
    RecordSet& set = m_frame->CD();
    set.clearMarks();
    const int field = set.fieldIndex(F_ID_RE);
    const int rows = set.rowCount();
    std::vector<RecordSet::RowId> toMark;
    for (int row = 0; row < rows; ++row) {
        const RecordSet::RowId id = set.idAt(row);
        if (marked.count(set.valueOf(id, field).toInt64()))
            toMark.push_back(id);
        // Progress at rows 0, 5000, 10000 and so on; for 12000 rows it is updated three times.
        if (row % 5000 == 0)
            m_context.setPercent(row, rows);
    }
    // All rows are marked in one call after the loop.
    set.markRows(toMark);
    // Clears the progress display.
    m_context.setPercent(0, 0);
    // Goes to the first row after marking, when there is one.
    if (rows > 0)
        set.gotoId(set.idAt(0));
}

// --- Changes --------------------------------------------------------------------------------------

bool TfRechnungen::changeMarked(const std::function<void(db::Transaction&, const QList<qint64>&)>& change)
{
    // Taken before anything changes, so the change sees exactly the rows marked now.
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return false;
    }
    // Pending grid edits are written first; a refused one stops the command.
    if (!m_frame->ApplyPendingUpdates())
        return false;
    const qint64 current = currentId();
    const bool done = UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { change(t, ids); },
                                              m_context.prompter());
    // The list is reread even after a failed change, and the invoice that was current is found
    // again.
    reloadOn(current);
    return done;
}

bool TfRechnungen::changeState(qint64 idRe, InvoiceStateChange change, bool reload)
{
    // Only a real invoice id, so 0 from currentId() does nothing.
    if (idRe <= 0)
        return false;
    if (!m_frame->ApplyPendingUpdates())
        return false;
    const bool done = UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { changeInvoiceState(t, m_level, idRe, change); },
        m_context.prompter());
    // Loops pass false and reload once after the last invoice.
    if (reload)
        reloadOn(idRe);
    return done;
}

bool TfRechnungen::bookkeepingAllows()
{
    // A cancellation concerns the books: it needs the client's bookkeeping and an open year.
    TDMBu* books = m_context.bookkeeping();
    // Without the bookkeeping or its connection the command ends without a message here.
    if (!books || !m_context.connectBookkeeping())
        return false;
    // A finished business year refuses the change.
    return !books->JahrFinished(m_context.businessYear());
}

void TfRechnungen::cancelCurrent()
{
    if (bookkeepingAllows())
        changeState(currentId(), InvoiceStateChange::Cancel);
}

void TfRechnungen::uncancelCurrent()
{
    if (bookkeepingAllows())
        changeState(currentId(), InvoiceStateChange::Uncancel);
}

void TfRechnungen::paidWithoutBooking()
{
    const qint64 id = currentId();
    if (id <= 0)
        return;
    // Only an open invoice can be set to paid; STATUS is compared trimmed, so "O " counts too.
    if (m_frame->CD().value(QStringLiteral("STATUS")).toString().trimmed() != QLatin1String("O")) {
        m_context.prompter().error(QStringLiteral("Rechnung hat nicht den Status O(ffen), Funktion nicht möglich!"));
        return;
    }
    if (!m_context.prompter().confirm(QStringLiteral(
            "Diese Funktion ist eine Hilfsfunktion (s. Handbuch).\nSie ersetzt nicht die reguläre Verbuchung von "
            "Zahlungseingängen!\nEs werden keinerlei Buchungen vorgenommen.\nEvtl. Mahngebühren bleiben als offen "
            "bestehen!\nWeiter?")))
        return;
    changeState(id, InvoiceStateChange::PaidWithoutBooking);
}

void TfRechnungen::createPaymentOrders(PaymentOrderMode mode)
{
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    if (!m_frame->ApplyPendingUpdates())
        return;
    // Runs over the marked ids without rereading the list here.
    RunPaymentOrders(m_context, m_level, ids, mode);
}

void TfRechnungen::recomputeMarked()
{
    // With nothing marked this one returns without the warning the others give.
    if (markedIds().isEmpty())
        return;
    changeMarked([this](db::Transaction& t, const QList<qint64>& ids) { InvoiceEdits::recomputeTotals(t, m_level, ids); });
}

void TfRechnungen::setDueDateOfMarked()
{
    if (markedIds().isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    // The current row's due date is offered, or today when it has none.
    QDate date = m_frame->CD().value(QStringLiteral("ZAHLZIEL")).toDate();
    if (!date.isValid())
        date = QDate::currentDate();
    // Cancelling the date input ends the command before anything changes.
    if (!m_context.inputDate(QStringLiteral("Zahlungsziel"), date))
        return;
    changeMarked([&](db::Transaction& t, const QList<qint64>& ids) { InvoiceEdits::setDueDate(t, m_level, ids, date); });
}

void TfRechnungen::setDateOfMarked()
{
    if (markedIds().isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    // Today is the default date offered.
    QDate date = QDate::currentDate();
    if (!m_context.inputDate(QString(), date))
        return;
    changeMarked([&](db::Transaction& t, const QList<qint64>& ids) { InvoiceEdits::setInvoiceDate(t, m_level, ids, date); });
}

void TfRechnungen::setBillingYearTextOfMarked()
{
    // The year shown is the default text; cancelling gives no value and ends the command.
    const std::optional<QString> text = m_context.prompter().askText(
        QStringLiteral("Text"), QString::number(m_year->value()), QStringLiteral("Eingabe Text f. Abrechnungsjahr"));
    if (!text)
        return;
    // With nothing marked the warning comes only after the text is entered; the text is stored
    // trimmed.
    changeMarked([&](db::Transaction& t, const QList<qint64>& ids) {
        InvoiceEdits::setBillingYearText(t, m_level, ids, text->trimmed());
    });
}

void TfRechnungen::clearPrintDateOfMarked()
{
    if (markedIds().isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    // Asked only after the marks are checked.
    if (!m_context.prompter().confirm(
            QStringLiteral("Bei allen markierten Rechnungen\ndas Druckdatum unwiderruflich löschen?")))
        return;
    changeMarked([this](db::Transaction& t, const QList<qint64>& ids) { InvoiceEdits::clearPrintDate(t, m_level, ids); });
}

void TfRechnungen::marked2Draft()
{
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    if (!m_context.prompter().confirm(QStringLiteral("Bei allen markierten Rechnungen wird das Druckdatum\ngelöscht und "
                                                     "der Status auf \"Entwurf\" gesetzt?\nWeiter?")))
        return;
    const qint64 current = currentId();
    // Each invoice is its own change; a failed one is reported and the next follows.
    for (qint64 id : ids)
        changeState(id, InvoiceStateChange::ToDraft, false);
    reloadOn(current);
}

void TfRechnungen::marked2Reset()
{
    const QList<qint64> ids = markedIds();
    if (ids.isEmpty()) {
        m_context.prompter().warning(NothingMarked);
        return;
    }
    if (!m_context.prompter().confirm(QStringLiteral(
            "Bei allen markierten Rechnungen im Entwurfsstatus (!), wird der Status auf\n\"Zurückgesetzt\" (Z) gesetzt "
            "und damit automatisch die Sollstellung aller Rechnungspositionen\nzurückgesetzt. Damit ist eine wiederholte "
            "Rechnungslegung möglich!\n\nDie zurückgesetzte Rechnung kann anschließend gelöscht werden oder \nsollte "
            "einen anderen Status (z.B. \"Storniert\") erhalten.\n\nWeiter?")))
        return;
    const qint64 current = currentId();
    // Each invoice in its own transaction with its releases; a refused one does not stop the others.
    for (int i = 0; i < ids.size(); ++i) {
        m_context.setPercent(i, ids.size());
        // Shows progress as i of the count; the reload comes once after the loop.
        changeState(ids[i], InvoiceStateChange::ToReset, false);
    }
    m_context.setPercent(0, 0);
    reloadOn(current);
}

void TfRechnungen::syncPaymentKind()
{
    if (!m_frame->ApplyPendingUpdates())
        return;
    WaitCursor wait;
    const qint64 current = currentId();
    // Takes no ids: it works on the level as a whole, not on the marks.
    UnitOfWork::runReported(m_context.mainDatabase(),
                            [this](db::Transaction& t) { InvoiceEdits::syncPaymentKindWithPayer(t, m_level); },
                            m_context.prompter());
    reloadOn(current);
}

void TfRechnungen::newManualInvoice()
{
    if (m_context.prompter().askYesNo(
            QStringLiteral("Die manuelle Rechnungserstellung wird nicht empfohlen.\nSie kann zu Programmfehlern führen. "
                           "\nNutzen Sie besser den Weg über die Sollstellung \nund die automatische Rechnungserstellung."
                           "\nWollen Sie trotzdem eine manuelle Rechnung erstellen?"),
            {}, true)
        != Prompter::Answer::Yes)
        return;
    // Clears the DD, ZD and OP filters and rereads the list before the invoice is made.
    for (int ub : {int(UbDD), int(UbZD), int(UbOP)})
        m_frame->UB(ub)->setChecked(false);
    Rebuilt();
    // Member invoices need a current club, checked by checkClub; the federation's invoices need
    // none.
    const int club = m_context.state().pID_VE;
    if (m_level == InvoiceLevel::Member && club <= 0) {
        m_context.prompter().information(QStringLiteral("Bitte erst Verein wählen!"));
        return;
    }
    if (m_level == InvoiceLevel::Member && !m_context.checkClub())
        return;
    qint64 id = 0;
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            // The new invoice is dated today, whatever year the list shows.
            id = InvoiceEdits::createManualInvoice(t, m_level, club, QDate::currentDate());
        }, m_context.prompter()))
        return;
    // The list goes to the new invoice so that OeffneRechnungskopf opens it.
    reloadOn(id);
    if (m_year->value() != QDate::currentDate().year())
        m_context.prompter().information(QStringLiteral("Rechnung im akt. Geschäftsjahr erzeugt"));
    OeffneRechnungskopf();
}

void TfRechnungen::deleteInvoices()
{
    const qint64 current = currentId();
    // Rereads only when at least one invoice was deleted.
    if (DeleteInvoicesOf(m_context, m_level, *m_frame) > 0)
        reloadOn(current);
}

void TfRechnungen::showCrosstab()
{
    if (m_level == InvoiceLevel::Member && m_club <= 0) {
        m_context.prompter().information(QStringLiteral("Bitte wählen Sie erst einen Verein aus."));
        return;
    }
    const std::optional<InvoiceCrosstabChoice> choice = ChooseInvoiceCrosstab(m_context.prompter(), true, this);
    if (!choice)
        return;
    // The federation sends its invoices as 1, a club as itself.
    const int sender = m_level == InvoiceLevel::Club ? 1 : m_club;
    CrosstabQueries queries;
    try {
        // A query that cannot be built is shown as the message of its exception.
        queries = InvoiceCrosstabQueries(m_level, sender, *choice);
    } catch (const std::exception& e) {
        m_context.prompter().error(userMessage(e));
        return;
    }
    GetKreuztab(m_context, queries);
}

void TfRechnungen::exportForSerialLetters()
{
    if (m_level == InvoiceLevel::Member && m_club <= 0) {
        m_context.prompter().information(QStringLiteral("Bitte wählen Sie erst einen Verein aus."));
        return;
    }
    const std::optional<InvoiceCrosstabChoice> choice = ChooseInvoiceCrosstab(m_context.prompter(), false, this);
    if (!choice)
        return;
    // The sums box is not offered, so sumsOnly plays no part; the statuses go through
    // InvoiceStatusList.
    GetKreuztab_RE(m_context, InvoiceStatusList(choice->statuses), choice->dateField, choice->from, choice->to);
}

void TfRechnungen::showPartialPayments()
{
    // Without the bookkeeping there are no bookings to show (and no list of an earlier run).
    TDMBu* books = m_context.bookkeeping();
    if (!books || !m_context.connectBookkeeping())
        return;
    // The list is built into the temporary tables; a failure is reported and nothing is shown.
    const bool built = runGuarded([&] {
        WaitCursor wait;
        BuildPartialPaymentList(m_context.mainDatabase(), books->FB(), m_context.tempTables(), m_level, m_club);
    }, m_context.prompter());
    if (!built)
        return;
    TQELR* reports = m_context.reports();
    QList<AppContext::TablePrint> prints;
    // The print entry is offered only when the reports are there.
    if (reports)
        prints.append({QStringLiteral("Teilzahlungsliste"), [this, reports] {
                           runGuarded([reports] { reports->Print_RE_TZ_1(); }, m_context.prompter());
                       }});
    m_context.showTempTableWithPrints(QStringLiteral("TEMP"), prints, QStringLiteral("Teilzahlungen"));
}

void TfRechnungen::goToLastInvoice()
{
    // The number read at start-up; with none stored, nothing moves.
    if (!m_lastRenr.isEmpty())
        m_frame->CD().locate(F_RENR, Value(m_lastRenr));
}

void TfRechnungen::OeffneRechnungskopf()
{
    const qint64 id = currentId();
    // Needs a current invoice and a form opener.
    if (id <= 0 || !m_openForm)
        return;
    if (m_level == InvoiceLevel::Member) {
        // The invoice's club becomes the current club.
        const int sender = int(m_frame->CD().value(QStringLiteral("ID_ABS")).toInt64());
        // Switched only when the invoice's sender differs from the current club; m_club follows so
        // the list's club filter matches.
        if (sender > 0 && sender != m_context.state().pID_VE) {
            m_context.setCurrentClub(sender);
            m_club = sender;
        }
    }
    if (!m_frame->ApplyPendingUpdates())
        return;
    // The marks are taken before the form, since the reread after it clears them.
    const QList<qint64> marked = markedIds();
    m_openForm(*this, id);
    // The form may have changed the invoice, so the list is reread on it.
    reloadOn(id);
    RecordSet& set = m_frame->CD();
    const int field = set.fieldIndex(F_ID_RE);
    const std::unordered_set<qint64> again(marked.begin(), marked.end());
    std::vector<RecordSet::RowId> toMark;
    // Marks again each row whose id was marked before; rows gone from the list are dropped.
    for (int row = 0; row < set.rowCount(); ++row)
        if (again.count(set.valueOf(set.idAt(row), field).toInt64()))
            toMark.push_back(set.idAt(row));
    set.markRows(toMark);
}

void TfRechnungen::movePosition(int direction)
{
    const qint64 idRe = currentId();
    RecordSet& positions = m_positions->CD();
    // Needs a current invoice with a current position.
    if (idRe <= 0 || !positions.isOpen() || positions.currentId() == 0)
        return;
    // A printed invoice, one with a print date, keeps its order.
    if (!m_frame->CD().value(QStringLiteral("DRUCKDATUM")).isEmpty()) {
        m_context.prompter().information(QStringLiteral("Die Rechnung ist gedruckt: ihre Positionen bleiben in ihrer Reihenfolge."));
        return;
    }
    const int pos = int(positions.value(QStringLiteral("POS")).toInt64());
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            InvoiceEdits::shiftPosition(t, m_level, idRe, pos, direction);
        }, m_context.prompter()))
        return;
    // The positions are reread, since shiftPosition changed them.
    m_positionsOf = -1;
    loadPositions();
    // Goes to the row now holding the old number, then one row further in the move's direction,
    // within the grid's bounds.
    m_positions->CD().locate(QStringLiteral("POS"), Value(qint64(pos)));
    const int row = m_positions->CD().rowOf(m_positions->CD().currentId()) + (direction < 0 ? -1 : 1);
    if (row >= 0 && row < m_positions->CD().rowCount())
        m_positions->CD().gotoId(m_positions->CD().idAt(row));
}

void TfRechnungen::closeEvent(QCloseEvent* event)
{
    // Stored before the close, even when the close is then refused.
    storeFilterButtons();
    // The last invoice is a convenience; the window closes all the same.
    RememberUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, QStringLiteral("LASTRENR"),
                     m_frame->CD().isOpen() ? m_frame->CD().value(F_RENR).toString() : QString());
    // A change the database refused keeps the list open to be mended.
    if (!m_frame->CloseDataset()) {
        // The window stays open and the positions stay as they are.
        event->ignore();
        return;
    }
    // The headers are already closed, so the scroll hook cannot reopen the positions.
    m_positions->CloseDataset();
    ListWindow::closeEvent(event);
}

} // namespace qel
