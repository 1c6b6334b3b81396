/*
 * Lists the bookings of the year in the year box, or of all years while the "Alle" button is
 * checked, in a grid frame whose record set openGrid reopens on each change of either. Only TEXT
 * and BEM stay writable, and Set_Sperre makes the whole set read-only and hides the editing
 * navigator actions when the year is locked or no bookkeeping module is present. A double-click
 * opens TfBuchmask on the current row and reloads that row afterwards. Deleting runs beforeDelete,
 * which weighs the booking's payment and invoice links and removes the booking in its own
 * transaction. The print menu offers an account statement, three journal variants and monthly
 * sums.
 */
#include "bookkeeping/ui/TfBuchungen.h"

#include "bookkeeping/ui/BookkeepingUiSupport.h"
#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/FibuReports.h"
#include "bookkeeping/ui/FibuEvaluationCommands.h"
#include "bookkeeping/Journal.h"
#include "bookkeeping/ui/TfBuchmask.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/tempdb/TempDatabase.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QRegularExpression>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString PlaceKey = QStringLiteral("BUCHUNG");
// The left join adds the account's kind and balance for the booking's year, so a booking without a
// matching account still appears with empty ART and SALDO; MONAT is the month number taken from
// the date.
const QString Journal = QStringLiteral("select B.*, K.ART, K.SALDO, extract(MONTH from B.DATUM) as MONAT from T_BUCHUNG B "
                                       "left join T_KONTEN K on K.KONTO = B.KONTO and K.JAHR = B.JAHR");
// The journal corrects texts and remarks only; everything else comes from the booking.
const QStringList EditableFields{QStringLiteral("TEXT"), QStringLiteral("BEM")};
// These actions are hidden while the year is locked; insert is hidden in every case.
const QStringList LockedNavigatorButtons{QStringLiteral("delete"), QStringLiteral("edit"), QStringLiteral("post"),
                                         QStringLiteral("cancel"), QStringLiteral("refresh")};


} // namespace

TfBuchungen::TfBuchungen(AppContext& context, QWidget* parent)
    : ListWindow(context, QStringLiteral("Buchungsjournal"), QStringLiteral("TfBuchungen"), PlaceKey, parent)
{
    resize(1000, 600);

    m_year = NewYearBox(m_context.businessYear());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr:")));
    top->addWidget(m_year);
    top->addStretch();

    m_frame->setObjectName(QStringLiteral("frTabBuchung"));
    m_frame->setLayoutStore(&m_context.layouts());
    // The button is checkable so that openGrid can read its state to choose between all years and
    // one year.
    QToolButton* all = m_frame->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Buchungen aller Jahre anzeigen"),
                                       [this] { frTabBuchungUB1Click(); });
    all->setCheckable(true);

    m_frame->PrintMenuClear();
    m_frame->AddPrintMenuItem(QStringLiteral("Konto&auszug"), QStringLiteral("Auszug des Kontos der Buchung"),
                             [this] { printStatement(); });
    m_frame->prntMenu()->addSeparator();
    m_frame->AddPrintMenuItem(QStringLiteral("Buchungs&journal"), QStringLiteral("Buchungsjournal eines Zeitraums"),
                             [this] { Print_Buchungsjournal(QStringLiteral("d")); });
    m_frame->AddPrintMenuItem(QStringLiteral("Buchungsjournal komprimiert"), QStringLiteral("Buchungsjournal mit Belegsummen"),
                             [this] { Print_Buchungsjournal(QStringLiteral("k")); });
    m_frame->AddPrintMenuItem(QStringLiteral("Buchungs&tabelle (Rohdaten)"), QStringLiteral("Alle Spalten der Buchungen eines Zeitraums"),
                             [this] { Print_Buchungsjournal(QStringLiteral("r")); });
    m_frame->AddPrintMenuItem(QStringLiteral("Buchungstabelle m. Monatssummen"),
                             QStringLiteral("Die Buchungen des Jahres mit den Summen jedes Monats"),
                             [this] { printMonthlySums(); });

    // Bookings come from batches, payments and assets: the journal inserts none.
    m_frame->navigatorAction(QStringLiteral("insert"))->setVisible(false);
    m_frame->setEditedByForm([this] { frTabBuchungGridDblClick(); });
    // beforeDelete reports a refusal or a declined question by throwing Error or Abort.
    m_frame->CD().addHook(RecordSet::Event::BeforeDelete, [this](RecordSet&) { beforeDelete(); });
    // The booking is deleted by then; the list holds nothing to write.
    m_frame->CD().addHook(RecordSet::Event::AfterDelete, [](RecordSet& rows) { rows.mergeChangeLog(); });
    // Only negative amounts are shown in red: -12.50 turns red, while 0 and positive amounts keep
    // the normal colour.
    m_frame->setCellParamsHandler([](const CellContext& cell, CellColors& colors) {
        if (cell.fieldName == QLatin1String("BETRAG") && cell.value.toMoney() < Money())
            colors.font = Qt::red;
    });

    m_okCancel = new TfrmOkCancel(this);

    windowLayout()->insertLayout(0, top);
    windowLayout()->addWidget(m_okCancel);

    connect(m_year, &QSpinBox::valueChanged, this, [this] { EGJahrChange(); });
    // Opening runs guarded so that a failure reaches the prompter instead of escaping the
    // constructor; last() puts the cursor on the final row of the date order.
    runGuarded([this] {
        openGrid();
        m_frame->CD().last();
    }, m_context.prompter());
    placeAndScale();
}

int TfBuchungen::year() const
{
    return m_year->value();
}

bool TfBuchungen::isLocked() const
{
    const TDMBu* module = m_context.bookkeeping();
    // A year equal to SperrJahr or below it counts as locked, the year after it does not; without
    // a module every year counts as locked.
    return !module || module->SperrJahr >= year();
}

void TfBuchungen::openGrid()
{
    TDMBu& module = ConnectedBooks(m_context);
    const QString& user = m_context.state().CurrentUser;
    // Pending changes must close first; when they cannot, Abort ends the reopen and the old rows
    // stay.
    if (!m_frame->CloseDataset())
        throw Abort();
    // With all years the rows are ordered by year first; otherwise the year is passed as the bound
    // parameter.
    if (m_frame->UB(1)->isChecked())
        m_frame->OpenIB(Journal + QStringLiteral(" order by B.JAHR, B.DATUM, B.ID_BUCH"), QStringLiteral("T_BUCHUNG"),
                       QStringLiteral("BUCHUNGEN"), user, module.FB());
    else
        OpenIBBound(*m_frame, Journal + QStringLiteral(" where B.JAHR = ? order by B.DATUM, B.ID_BUCH"), {year()},
                    QStringLiteral("T_BUCHUNG"), QStringLiteral("BUCHUNGEN"), user, module.FB());
    RecordSet& set = m_frame->CD();
    // After each open, every field except TEXT and BEM (compared case-insensitively) is marked
    // read-only.
    for (int i = 0; i < set.fieldCount(); ++i) {
        FieldDef def = set.field(i);
        def.readOnly = !EditableFields.contains(def.name, Qt::CaseInsensitive);
        set.setField(i, def);
    }
    // The lock follows the year in the box even when all years are listed.
    Set_Sperre();
}

void TfBuchungen::Set_Sperre()
{
    const bool editable = !isLocked();
    m_frame->CD().setReadOnly(!editable);
    for (const QString& name : LockedNavigatorButtons)
        if (QAction* action = m_frame->navigatorAction(name))
            action->setVisible(editable);
}

void TfBuchungen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frame->Grid()->setFocus();
}

void TfBuchungen::EGJahrChange()
{
    runGuarded([this] { openGrid(); }, m_context.prompter());
}

void TfBuchungen::frTabBuchungUB1Click()
{
    runGuarded([this] { openGrid(); }, m_context.prompter());
}

void TfBuchungen::frTabBuchungGridDblClick()
{
    RecordSet& set = m_frame->CD();
    // m_dialogOpen keeps a repeated double-click from opening a second mask; a closed set or a set
    // without a current row does nothing.
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    const bool readOnly = set.isReadOnly();
    // When runRowDialog does not report success, the row is not reloaded.
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfBuchmask dialog(m_context, set, readOnly, this);
            return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
        }))
        return;
    // The row is reloaded by ID_BUCH so the grid shows what the mask posted.
    m_frame->ApplyAndRefreshRow(QStringLiteral("ID_BUCH"), set.value(QStringLiteral("ID_BUCH")));
}

// Deleting a booking: an asset booking stays, a payment booking asks first; the booking and
// its balances go in one transaction before the row leaves the list.
void TfBuchungen::beforeDelete()
{
    RecordSet& set = m_frame->CD();
    const int id = set.value(QStringLiteral("ID_BUCH")).toInt();
    const int idHbuch = set.value(QStringLiteral("ID_HBUCH")).toInt();
    const int idRe = set.value(QStringLiteral("ID_RE")).toInt();
    QString invoice;
    // The invoice number is read only for a booking linked to an invoice (ID_RE above 0).
    if (idRe > 0)
        invoice = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            return InvoiceNumberOf(t, m_context.state().vVerband, idRe);
        });
    // A refusal text aborts with that text; a question must be confirmed, and declining it throws
    // Abort.
    const BookingDeletion check = CheckBookingDeletion(idHbuch, idRe, invoice);
    if (!check.refusal.isEmpty())
        throw Error(check.refusal);
    if (!check.question.isEmpty() && !m_context.prompter().confirm(check.question))
        throw Abort();
    // A database failure is turned into an Error carrying a user message, so the hook reports it
    // like the refusals.
    try {
        UnitOfWork::run(ConnectedBooks(m_context).FB(), [&](db::Transaction& t) { DeleteBooking(t, id); });
    } catch (const std::exception& e) {
        throw Error(userMessage(e));
    }
}

void TfBuchungen::printStatement()
{
    RecordSet& set = m_frame->CD();
    // A currentId of 0 means no booking is selected; the statement uses the context's business
    // year, not the year in the box.
    if (!set.isOpen() || set.currentId() == 0)
        return;
    PrintAccountStatement(m_context, set.value(QStringLiteral("KONTO")).toString().trimmed(), m_context.businessYear());
}

void TfBuchungen::Print_Buchungsjournal(const QString& typ)
{
    // The grid's search fields give the order; the journal keeps only its own column names.
    const QStringList order = m_frame->SBFeldliste().split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    PrintBookingJournal(m_context, m_year->value(), typ, order);
}

void TfBuchungen::printMonthlySums()
{
    TQELR* reports = m_context.reports();
    RecordSet& set = m_frame->CD();
    if (!reports || !set.isOpen())
        return;
    runGuarded([&] {
        TDMBu& module = ConnectedBooks(m_context);
        // The user's sort is saved, replaced by date and ID for the copy, and restored before the
        // report, which runs only when the copy succeeded.
        const std::vector<RecordSortKey> order = set.sort();
        set.setSort({{QStringLiteral("DATUM")}, {QStringLiteral("ID_BUCH")}});
        const bool copied = m_context.tempTables().CopyCDSToAbs(set, QStringLiteral("TEMP"));
        set.setSort(order);
        if (copied)
            ShowFibuReport(*reports, QStringLiteral("BUCHUNGSLISTE_MONATSSUMMEN"), module.aMandant, m_context.businessYear());
    }, m_context.prompter());
}

void TfBuchungen::closeEvent(QCloseEvent* event)
{
    // A correction the database refused stays on screen to be mended.
    if (!m_frame->CloseDataset()) {
        event->ignore();
        return;
    }
    ListWindow::closeEvent(event);
}

} // namespace qel
