#include "bookkeeping/ui/TfBuchungen.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/FibuReports.h"
#include "bookkeeping/ui/FibuEvaluationCommands.h"
#include "bookkeeping/Journal.h"
#include "bookkeeping/ui/TfBuchmask.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/data/UserValues.h"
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
const QString Journal = QStringLiteral("select B.*, K.ART, K.SALDO, extract(MONTH from B.DATUM) as MONAT from T_BUCHUNG B "
                                       "left join T_KONTEN K on K.KONTO = B.KONTO and K.JAHR = B.JAHR");
// The journal corrects texts and remarks only; everything else comes from the booking.
const QStringList EditableFields{QStringLiteral("TEXT"), QStringLiteral("BEM")};
const QStringList LockedNavigatorButtons{QStringLiteral("delete"), QStringLiteral("edit"), QStringLiteral("post"),
                                         QStringLiteral("cancel"), QStringLiteral("refresh")};

TDMBu& books(AppContext& context)
{
    TDMBu* module = context.bookkeeping();
    if (!module || !module->FB().isConnected())
        throw Error(QStringLiteral("Keine Verbindung zur Buchhaltung."));
    return *module;
}

} // namespace

TfBuchungen::TfBuchungen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfBuchungen"));
    setWindowTitle(QStringLiteral("Buchungsjournal"));
    resize(1000, 600);

    m_year = new QSpinBox;
    m_year->setObjectName(QStringLiteral("EGJahr"));
    m_year->setRange(1990, 2200);
    m_year->setValue(m_context.businessYear());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr:")));
    top->addWidget(m_year);
    top->addStretch();

    m_grid = new TfrTabG;
    m_grid->setObjectName(QStringLiteral("frTabBuchung"));
    m_grid->setLayoutStore(&m_context.layouts());
    QToolButton* all = m_grid->setupUB(1, QStringLiteral("Alle"), QStringLiteral("Buchungen aller Jahre anzeigen"),
                                       [this] { frTabBuchungUB1Click(); });
    all->setCheckable(true);

    m_grid->PrintMenuClear();
    m_grid->AddPrintMenuItem(QStringLiteral("Konto&auszug"), QStringLiteral("Auszug des Kontos der Buchung"),
                             [this] { printStatement(); });
    m_grid->prntMenu()->addSeparator();
    m_grid->AddPrintMenuItem(QStringLiteral("Buchungs&journal"), QStringLiteral("Buchungsjournal eines Zeitraums"),
                             [this] { Print_Buchungsjournal(QStringLiteral("d")); });
    m_grid->AddPrintMenuItem(QStringLiteral("Buchungsjournal komprimiert"), QStringLiteral("Buchungsjournal mit Belegsummen"),
                             [this] { Print_Buchungsjournal(QStringLiteral("k")); });
    m_grid->AddPrintMenuItem(QStringLiteral("Buchungs&tabelle (Rohdaten)"), QStringLiteral("Alle Spalten der Buchungen eines Zeitraums"),
                             [this] { Print_Buchungsjournal(QStringLiteral("r")); });
    m_grid->AddPrintMenuItem(QStringLiteral("Buchungstabelle m. Monatssummen"),
                             QStringLiteral("Die Buchungen des Jahres mit den Summen jedes Monats"),
                             [this] { printMonthlySums(); });

    // Bookings come from batches, payments and assets: the journal inserts none.
    m_grid->navigatorAction(QStringLiteral("insert"))->setVisible(false);
    m_grid->setEditedByForm([this] { frTabBuchungGridDblClick(); });
    m_grid->CD().addHook(RecordSet::Event::BeforeDelete, [this](RecordSet&) { beforeDelete(); });
    // The booking is deleted by then; the list holds nothing to write.
    m_grid->CD().addHook(RecordSet::Event::AfterDelete, [](RecordSet& rows) { rows.mergeChangeLog(); });
    m_grid->setCellParamsHandler([](const CellContext& cell, CellColors& colors) {
        if (cell.fieldName == QLatin1String("BETRAG") && cell.value.toMoney() < Money())
            colors.font = Qt::red;
    });

    m_okCancel = new TfrmOkCancel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_okCancel);

    connect(m_year, &QSpinBox::valueChanged, this, [this] { EGJahrChange(); });
    runGuarded([this] { ReadFormKoord(m_context.mainDatabase(), PlaceKey, m_context.state().CurrentUser, *this); },
               m_context.prompter());
    runGuarded([this] {
        openGrid();
        m_grid->CD().last();
    }, m_context.prompter());
    m_context.formScale(*this);
}

int TfBuchungen::year() const
{
    return m_year->value();
}

bool TfBuchungen::isLocked() const
{
    const TDMBu* module = m_context.bookkeeping();
    return !module || module->SperrJahr >= year();
}

void TfBuchungen::openGrid()
{
    TDMBu& module = books(m_context);
    const QString& user = m_context.state().CurrentUser;
    if (!m_grid->CloseDataset())
        throw Abort();
    if (m_grid->UB(1)->isChecked())
        m_grid->OpenIB(Journal + QStringLiteral(" order by B.JAHR, B.DATUM, B.ID_BUCH"), QStringLiteral("T_BUCHUNG"),
                       QStringLiteral("BUCHUNGEN"), user, module.FB());
    else
        OpenIBBound(*m_grid, Journal + QStringLiteral(" where B.JAHR = ? order by B.DATUM, B.ID_BUCH"), {year()},
                    QStringLiteral("T_BUCHUNG"), QStringLiteral("BUCHUNGEN"), user, module.FB());
    RecordSet& set = m_grid->CD();
    for (int i = 0; i < set.fieldCount(); ++i) {
        FieldDef def = set.field(i);
        def.readOnly = !EditableFields.contains(def.name, Qt::CaseInsensitive);
        set.setField(i, def);
    }
    Set_Sperre();
}

void TfBuchungen::Set_Sperre()
{
    const bool editable = !isLocked();
    m_grid->CD().setReadOnly(!editable);
    for (const QString& name : LockedNavigatorButtons)
        if (QAction* action = m_grid->navigatorAction(name))
            action->setVisible(editable);
}

void TfBuchungen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_grid->Grid()->setFocus();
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
    RecordSet& set = m_grid->CD();
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    const bool readOnly = set.isReadOnly();
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfBuchmask dialog(m_context, set, readOnly, this);
            return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
        }))
        return;
    m_grid->ApplyAndRefreshRow(QStringLiteral("ID_BUCH"), set.value(QStringLiteral("ID_BUCH")));
}

// Deleting a booking: an asset booking stays, a payment booking asks first; the booking and
// its balances go in one transaction before the row leaves the list.
void TfBuchungen::beforeDelete()
{
    RecordSet& set = m_grid->CD();
    const int id = set.value(QStringLiteral("ID_BUCH")).toInt();
    const int idHbuch = set.value(QStringLiteral("ID_HBUCH")).toInt();
    const int idRe = set.value(QStringLiteral("ID_RE")).toInt();
    QString invoice;
    if (idRe > 0)
        invoice = UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            return InvoiceNumberOf(t, m_context.state().vVerband, idRe);
        });
    const BookingDeletion check = CheckBookingDeletion(idHbuch, idRe, invoice);
    if (!check.refusal.isEmpty())
        throw Error(check.refusal);
    if (!check.question.isEmpty() && !m_context.prompter().confirm(check.question))
        throw Abort();
    try {
        UnitOfWork::run(books(m_context).FB(), [&](db::Transaction& t) { DeleteBooking(t, id); });
    } catch (const std::exception& e) {
        throw Error(userMessage(e));
    }
}

void TfBuchungen::printStatement()
{
    RecordSet& set = m_grid->CD();
    if (!set.isOpen() || set.currentId() == 0)
        return;
    PrintAccountStatement(m_context, set.value(QStringLiteral("KONTO")).toString().trimmed(), m_context.businessYear());
}

void TfBuchungen::Print_Buchungsjournal(const QString& typ)
{
    // The grid's search fields give the order; the journal keeps only its own column names.
    const QStringList order = m_grid->SBFeldliste().split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    PrintBookingJournal(m_context, m_year->value(), typ, order);
}

void TfBuchungen::printMonthlySums()
{
    TQELR* reports = m_context.reports();
    RecordSet& set = m_grid->CD();
    if (!reports || !set.isOpen())
        return;
    runGuarded([&] {
        TDMBu& module = books(m_context);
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
    if (!m_grid->CloseDataset()) {
        event->ignore();
        return;
    }
    WriteFormKoord(m_context.mainDatabase(), PlaceKey, m_context.state().CurrentUser, *this);
    QWidget::closeEvent(event);
}

} // namespace qel
