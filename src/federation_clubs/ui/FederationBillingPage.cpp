/*
 * Builds the federation's billing page: a year box, a year-copy button and three sub-pages for the
 * club price presets, the billing settings and the house insurance conditions. A SubPageHost
 * switches the sub-pages and calls the enter and leave callbacks given to addSubPage, where
 * leaving returns whether the page could close. The price grid holds the T_KA_VB rows of the
 * federation and the year; its button menus assign, recompute, invoice or delete the marked or
 * shown cost types at the clubs, most of them after writing pending grid edits. On the insurance
 * sub-page, moving in the head grid reloads the conditions grid. Every query reads the year from
 * the box at call time.
 */
#include "federation_clubs/ui/FederationBillingPage.h"

#include "billing/BillingSettings.h"
#include "billing/ChargeCopies.h"
#include "billing/ClubCharges.h"
#include "billing/YearCopies.h"
#include "billing/ui/ChargeRuns.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/ChargeGrids.h"
#include "billing/ui/TfSollMaskeKA.h"
#include "federation_clubs/ui/BillingSettingsForm.h"
#include "federation_clubs/ui/InsuranceConditions.h"
#include "federation_clubs/ui/PageYearCopy.h"
#include "federation_clubs/ui/SubPageHost.h"
#include "members_plots/ui/TfUGruppeDlg.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString kNothing = QStringLiteral("Nichts ausgewählt!");

} // namespace

FederationBillingPage::FederationBillingPage(AppContext& context, std::function<int()> federationKey, QWidget* parent)
    : QWidget(parent), m_context(context), m_federation(std::move(federationKey))
{
    setObjectName(QStringLiteral("TabVereinsAbrechnung"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    // Accepts years 1900 to 2999; year() returns this box's value for every query and run on the
    // page.
    m_year = AddYearBox(*header, m_context, QStringLiteral("Jahr:"), QStringLiteral("EJahr"), 1900, 2999);
    m_copyYear = AddCopyYearButton(*header, QStringLiteral("Kopiert Abrechnungsvorgaben des Verbandes für Vereine"));
    connect(m_copyYear, &QPushButton::clicked, this, &FederationBillingPage::copyYear);
    header->addStretch(1);
    layout->addLayout(header);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PCAbrechnung"));
    layout->addWidget(m_pages, 1);
    m_host = new SubPageHost(*m_pages, m_context.prompter(), this);
    m_host->followYear(*m_year);
    // Sub-pages are added in this order, so the insurance page gets tab index 2, which the head
    // grid's scroll hook checks.
    addSubPage(buildPricePage(), QStringLiteral("Vorgaben f. Vereine"), [this] { openPrices(); },
               [this] { return m_prices->CloseDataset(); });
    m_settings = new BillingSettingsForm(BillingSettingsForm::Level::Federation, m_context);
    connect(m_settings, &BillingSettingsForm::assignToClubsClicked, this, &FederationBillingPage::assignSettingsToClubs);
    addSubPage(
        m_settings, QStringLiteral("Abrechnungs- Einstellungen"), [this] { m_settings->open(m_federation(), year()); },
        [this] {
            if (!m_settings->save())
                return false;
            m_settings->close();
            return true;
        });
    addSubPage(
        buildInsurancePage(), QStringLiteral("Versicherungsbed. für Lauben"),
        [this] {
            // Entering opens the federation's insurance heads first, so openConditions can read
            // the current head.
            OpenBoundGrid(*m_heads, m_context, QStringLiteral("select K.*  from T_LAUBENVER_VB K where ID_VB=?"),
                          {m_federation()}, QStringLiteral("T_LAUBENVER_VB"), QStringLiteral("LV_KOPF_VB"));
            openConditions();
        },
        [this] { return m_conditions->CloseDataset() && m_heads->CloseDataset(); });
}

FederationBillingPage::~FederationBillingPage() = default;

QTabBar* FederationBillingPage::groupTabs() const
{
    return m_charges->groups();
}

QWidget* FederationBillingPage::buildPricePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabVorgabenVereine"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The ChargeGrid is owned through the unique_ptr; m_prices only points at its grid.
    m_charges = std::make_unique<ChargeGrid>(*layout, m_context, QStringLiteral("frTabKA"));
    m_prices = m_charges->grid();
    m_charges->editRowsWith(this, [this] { editPrice(); });
    // Each new row gets the federation key, the box's year and the charge defaults right after
    // insert, so it matches the grid's select filter.
    m_prices->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        set.setValue(QStringLiteral("ID_VB"), m_federation());
        set.setValue(QStringLiteral("JAHR"), year());
        SetNewChargeValues(set);
    });
    // Only STATUS cells are painted grey, and only when the trimmed status is not "A"; without a
    // STATUS column nothing changes.
    m_prices->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& set = m_prices->CD();
        const int status = set.fieldIndex(QStringLiteral("STATUS"));
        if (cell.fieldName == QLatin1String("STATUS") && status >= 0
            && set.value(cell.row, status).toString().trimmed() != QLatin1String("A"))
            colors.background = QColor(0xC0, 0xC0, 0xC0);
    });

    // Buttons 1, 3, 4, 5 and 6 of the grid's button bar; the buttons with a menu get an empty
    // click handler.
    m_prices->setupUB(1, QStringLiteral("Standard"), QStringLiteral("Übernahme der Standard-Kostenarten"),
                      [this] { takeStandardPrices(); });
    auto* assign = new QMenu(this);
    assign->addAction(QStringLiteral("Zuordnung ausgewählter Kostenarten zu Vereinen"), this,
                      &FederationBillingPage::assignMarkedToClubs);
    assign->addAction(QStringLiteral("Zuordnung aller angezeigten Kostenarten zu Vereinen"), this,
                      &FederationBillingPage::assignShownToClubs);
    assign->addAction(QStringLiteral("Zuordnung ausgewählter Kostenarten zu allen Vereinen mit Umlagegruppe"), this,
                      &FederationBillingPage::assignMarkedToClubGroup);
    assign->addSeparator();
    assign->addAction(QStringLiteral("Löschen aller ausgewählten, nicht in Rechnung gestellten Kostenarten bei allen Vereinen"), this,
                      &FederationBillingPage::deleteMarkedAtClubs);
    assign->addAction(
        QStringLiteral("Löschen aller ausgewählten, nicht in Rechnung gestellten Kostenarten bei allen Vereinen mit Umlagegruppe"), this,
        &FederationBillingPage::deleteMarkedAtClubGroup);
    m_prices->setupUB(3, QStringLiteral("Zuordnung"), QStringLiteral("Zuordnung der Kostenarten zu den Vereinen"), {}, assign);
    auto* calc = new QMenu(this);
    calc->addAction(QStringLiteral("ausgewählte Kostenarten bei allen Vereinen berechnen"), this,
                    &FederationBillingPage::recomputeMarkedAtClubs);
    calc->addAction(QStringLiteral("alle Kostenarten bei allen Vereinen berechnen"), this,
                    &FederationBillingPage::recomputeAllClubs);
    m_prices->setupUB(4, QStringLiteral("Berechnen"), QStringLiteral("Berechnung von Kostenarten bei Vereinen"), {}, calc);
    auto* invoices = new QMenu(this);
    invoices->setToolTipsVisible(true);
    // false selects the current year's open presets, true also those of earlier years.
    invoices->addAction(QStringLiteral("Rechnungen f. Sollp. des akt. Gesch.-Jahres für alle Vereine erstellen"), this,
                        [this] { invoiceAllClubs(false); });
    invoices
        ->addAction(QStringLiteral("Rechnungen f. alle off. Sollp. für alle Vereine erstellen (auch Vorjahre)"), this,
                    [this] { invoiceAllClubs(true); })
        ->setToolTip(QStringLiteral("Es werden alle(!) offenen Sollpositionen berechnet, auch die der Vorjahre"));
    QMenu* preview = invoices->addMenu(QStringLiteral("Vorschau Rechnungslegung als Kreuztabelle ..."));
    preview->addAction(QStringLiteral("über Kosten&arten (lfd. Jahr)"), this,
                       [this] { clubChargeCrosstab(QStringLiteral("ID_KA"), true); });
    preview->addAction(QStringLiteral("über K&onten (lfd. Jahr)"), this,
                       [this] { clubChargeCrosstab(QStringLiteral("KONTO"), true); });
    preview->addAction(QStringLiteral("über Kosten&arten (alle offenen)"), this,
                       [this] { clubChargeCrosstab(QStringLiteral("ID_KA"), false); });
    preview->addAction(QStringLiteral("über K&onten (alle offenen)"), this,
                       [this] { clubChargeCrosstab(QStringLiteral("KONTO"), false); });
    m_prices->setupUB(5, QStringLiteral("Rechnungen"), QStringLiteral("Rechnung für alle Vereine erstellen"), {}, invoices);
    m_prices->setupUB(6, QStringLiteral("Protokoll"), QStringLiteral("Zeige Berechnungsprotokoll"),
                      [this] { m_context.showProtocol(); });
    return page;
}

QWidget* FederationBillingPage::buildInsurancePage()
{
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("TabLVBedingungen"));
    m_heads = new TfrTabG;
    m_heads->setObjectName(QStringLiteral("frTabLVKopfVB"));
    // The navigator's insert creates a new insurance head through newInsurance instead of an empty
    // grid row.
    m_heads->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newInsurance(); });
    m_heads->CD().addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) {
        // Conditions are reloaded only while the page is entered, no insurance dialog is open and
        // the insurance tab (index 2) is current, so opening the heads or working in a dialog does
        // not reload them.
        if (m_host->entered() && !m_insurance->dialogOpen() && m_pages->currentIndex() == 2)
            openConditions();
    });
    splitter->addWidget(m_heads);
    m_conditions = new TfrTabG;
    m_conditions->setObjectName(QStringLiteral("frTabLVPosVB"));
    // The helper works on both grids and reads the federation key and year through callbacks at
    // call time.
    m_insurance = new InsuranceConditions(m_context, *m_heads, *m_conditions, QStringLiteral("ID_VB"), m_federation,
                                          [this] { return year(); }, this);
    // The helper's dialogs go through runDialog as well, so dialogRunner governs every dialog of
    // the page.
    m_insurance->dialogRunner = [this](QDialog& dialog) { return runDialog(dialog); };
    splitter->addWidget(m_conditions);
    return splitter;
}

int FederationBillingPage::addSubPage(QWidget* page, const QString& caption, std::function<void()> enter,
                                      std::function<bool()> leave)
{
    return m_host->add(page, caption, std::move(enter), std::move(leave));
}

int FederationBillingPage::year() const
{
    return m_year->value();
}

int FederationBillingPage::runDialog(QDialog& dialog)
{
    // Every dialog of the page is run through RunModal with dialogRunner.
    return RunModal(dialogRunner, dialog);
}

void FederationBillingPage::enter()
{
    m_host->enter();
}

bool FederationBillingPage::leave()
{
    return m_host->leave();
}

// --- Prices ------------------------------------------------------------------------------------------

void FederationBillingPage::openPrices()
{
    // The cost-type groups of level "V" are loaded before the grid opens; showGroup then applies
    // the current group tab to the rows.
    m_charges->setGroups(CostTypeGroups(m_context.mainDatabase(), QStringLiteral("V"), true));
    OpenBoundGrid(*m_prices, m_context, QStringLiteral("select K.*  from T_KA_VB K  where ID_VB=? and K.JAHR=?"),
                  {m_federation(), year()}, QStringLiteral("T_KA_VB"), QStringLiteral("VB_KAVORG"));
    m_charges->showGroup();
    // A year without prices shows its empty grid: a price dialog nobody asked for, opened by
    // merely looking at the page, was mistaken for a fault (new prices come from the buttons).
}

void FederationBillingPage::newPrice()
{
    m_charges->newRow();
}

void FederationBillingPage::editPrice()
{
    // A new price has no cost type yet: every row opens the dialog.
    RecordSet& set = m_prices->CD();
    // Without an open dataset or a current row there is nothing to edit.
    if (!set.isOpen() || set.currentRow() < 0)
        return;
    // Only when runRowDialog reports success are the dialog's changes written by
    // ApplyPendingUpdates.
    if (!m_charges->runRowDialog([&] {
            TfSollMaskeKA dialog(m_context, set, QStringLiteral("V"), this);
            return runDialog(dialog);
        }))
        return;
    m_prices->ApplyPendingUpdates();
}

QList<int> FederationBillingPage::markedCostTypesOrWarn()
{
    const QList<int> types = markedCostTypes();
    if (types.isEmpty())
        m_context.prompter().warning(kNothing);
    return types;
}

QList<int> FederationBillingPage::markedCostTypes()
{
    QList<int> types;
    RecordSet& set = m_prices->CD();
    const int ka = set.fieldIndex(QStringLiteral("ID_KA"));
    // Marked row IDs are mapped to their ID_KA in the order markedRows returns them.
    for (RecordSet::RowId id : m_prices->markedRows())
        types.append(set.valueOf(id, ka).toInt());
    return types;
}

void FederationBillingPage::takeStandardPrices()
{
    // The question comes before the pending edits are written, so declining keeps them unsaved in
    // the grid.
    if (!m_context.prompter().confirm(QStringLiteral("Standardvorgaben überschreiben evtl. bereits gefüllte Felder.\nWeiter?")))
        return;
    if (!m_prices->ApplyPendingUpdates())
        return;
    const int federation = m_federation(), y = year();
    // The grid is refreshed only after a successful write, so it shows the stored standard
    // presets.
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { SetFederationStandardPresets(t, federation, y); },
            m_context.prompter()))
        m_prices->Refresh();
}

void FederationBillingPage::assignMarkedToClubs()
{
    if (!m_prices->ApplyPendingUpdates())
        return;
    const QList<int> types = markedCostTypesOrWarn();
    if (!types.isEmpty())
        assignToClubs(types);
}

void FederationBillingPage::assignToClubs(const QList<int>& types)
{
    // Key and year are read once, so every cost type in the loop uses the same values.
    const int federation = m_federation(), y = year();
    WaitCursor wait;
    // All cost types are assigned in one unit of work, and failures are reported by the prompter.
    UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            for (int idKa : types)
                AssignFederationPresetToClubs(t, federation, y, idKa);
        },
        m_context.prompter());
}

void FederationBillingPage::assignShownToClubs()
{
    // Pending edits are written and the grid is read again before the types are collected, so
    // stored rows are assigned; showGroup reapplies the current group tab first.
    if (!m_prices->ApplyPendingUpdates() || !m_prices->Refresh())
        return;
    m_charges->showGroup();
    RecordSet& set = m_prices->CD();
    const int ka = set.fieldIndex(QStringLiteral("ID_KA"));
    QList<int> types;
    for (int row = 0; row < set.rowCount(); ++row)
        types.append(set.value(row, ka).toInt());
    if (types.isEmpty()) {
        m_context.prompter().warning(kNothing);
        return;
    }
    assignToClubs(types);
}

void FederationBillingPage::assignMarkedToClubGroup()
{
    TfUGruppeDlg dialog(m_context.mainDatabase(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The group is upper-cased and trailing spaces cut, so " abc  " becomes " ABC";
    // deleteMarkedAtClubGroup passes the group as entered.
    QString group = dialog.UGRUPPE().toUpper();
    while (group.endsWith(QLatin1Char(' ')))
        group.chop(1);
    // A group of only spaces, or a failed write of grid edits, ends the action without a message.
    if (group.trimmed().isEmpty() || !m_prices->ApplyPendingUpdates())
        return;
    const QList<int> types = markedCostTypesOrWarn();
    if (types.isEmpty())
        return;
    const int federation = m_federation(), y = year();
    UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            for (int idKa : types)
                AssignFederationPresetToClubGroup(t, federation, y, idKa, group);
        },
        m_context.prompter());
}

// --- Runs over the clubs ---------------------------------------------------------------------------

void FederationBillingPage::recomputeAllClubs()
{
    // The protocol is reset before the grid edits are written, so it is cleared even when writing
    // them fails.
    m_context.resetProtocol();
    if (!m_prices->ApplyPendingUpdates())
        return;
    // The empty type list is what the all-cost-types entry passes.
    RunClubRecomputation(m_context, year(), {}, this);
}

void FederationBillingPage::recomputeMarkedAtClubs()
{
    m_context.resetProtocol();
    if (!m_prices->ApplyPendingUpdates())
        return;
    const QList<int> types = markedCostTypesOrWarn();
    if (types.isEmpty())
        return;
    RunClubRecomputation(m_context, year(), types, this);
}

void FederationBillingPage::invoiceAllClubs(bool upToYear)
{
    if (!m_prices->ApplyPendingUpdates())
        return;
    RunClubInvoices(m_context, year(), upToYear ? ChargeScope::UpToYear : ChargeScope::Year, this);
}

void FederationBillingPage::deleteMarkedAtClubs()
{
    const int y = year();
    if (!m_context.prompter().confirm(QStringLiteral("Es werden alle markierte Kostenarten für das Jahr %1\n"
                                                     "bei allen Vereinen gelöscht, falls sie noch nicht in Rechnung "
                                                     "gestellt wurden!\nWeiter?")
                                          .arg(y),
                                      {}, true))
        return;
    // Unlike the other actions, no warning is given for missing marks and no pending edits are
    // written: with nothing marked no deletion runs, but the grid is still refreshed and 0
    // deletions reported.
    const QList<int> types = markedCostTypes();
    int deleted = 0;
    if (!types.isEmpty()
        && !UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { deleted = DeleteOpenClubCharges(t, y, types); },
            m_context.prompter()))
        return;
    // After a deletion, or none, the grid is read again and the group tab reapplied before the
    // count is shown.
    m_prices->Refresh();
    m_charges->showGroup();
    m_context.prompter().information(QStringLiteral("%1 Sollpositionen der Vereine gelöscht.").arg(deleted));
}

void FederationBillingPage::deleteMarkedAtClubGroup()
{
    TfUGruppeDlg dialog(m_context.mainDatabase(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QString group = dialog.UGRUPPE();
    if (group.trimmed().isEmpty() || !m_prices->ApplyPendingUpdates())
        return;
    const QList<int> types = markedCostTypesOrWarn();
    if (types.isEmpty())
        return;
    const int y = year();
    int deleted = 0;
    // The count is reported only after the unit of work succeeded.
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { deleted = DeleteOpenClubCharges(t, y, types, group); },
            m_context.prompter()))
        m_context.prompter().information(QStringLiteral("%1 Sollpositionen der Vereine gelöscht.").arg(deleted));
}

void FederationBillingPage::clubChargeCrosstab(const QString& column, bool yearOnly)
{
    // A true flag limits the table to the box's year; false passes no year, so all open presets
    // count.
    ShowClubChargeCrosstab(m_context, yearOnly ? std::optional<int>(year()) : std::nullopt, column);
}

// --- Settings -------------------------------------------------------------------------------------

void FederationBillingPage::assignSettingsToClubs()
{
    // The question comes first, then the settings are saved; a failed save stops before anything
    // is assigned.
    if (!m_context.prompter().confirm(QStringLiteral("Vorgaben des Jahres allen Vereinen zuordnen?")))
        return;
    if (!m_settings->save())
        return;
    const int federation = m_federation(), y = year();
    UnitOfWork::runReported(
        m_context.mainDatabase(), [&](db::Transaction& t) { AssignFederationSettingsToClubs(t, federation, y); },
        m_context.prompter());
    // The settings are reopened after the run, whether or not the assignment succeeded.
    m_settings->open(federation, y);
}

// --- Insurance conditions ----------------------------------------------------------------------------

void FederationBillingPage::openConditions()
{
    // An open conditions grid must close first; if it refuses, the shown conditions stay.
    if (m_conditions->CD().isOpen() && !m_conditions->CloseDataset())
        return;
    // Conditions are filtered by the helper's current insurance, the federation and the box's
    // year.
    const int idVer = m_insurance->currentInsurance();
    OpenBoundGrid(*m_conditions, m_context,
                  QStringLiteral("select *  from T_LAUBENVER_POS_VB  where ID_VER=? and (ID_VB=?) and JAHR=?"),
                  {idVer, m_federation(), year()}, QStringLiteral("T_LAUBENVER_POS_VB"), QStringLiteral("LV_POS_VB"));
}

void FederationBillingPage::newInsurance()
{
    RecordSet& heads = m_heads->CD();
    if (!heads.isOpen() || !m_heads->ApplyPendingUpdates())
        return;
    int idVer = 0;
    const int federation = m_federation();
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(),
            [&](db::Transaction& t) {
                // The new ID is drawn inside the same transaction as the insert; a procedure
                // returning no row yields 0.
                db::Statement next(t, QStringLiteral("select ID from P_GETNEXT_ID_LVERSICHERUNG_VB"));
                db::ResultSet drawn = next.open();
                idVer = drawn.next() ? drawn.value(0).toInt() : 0;
                drawn.close();
                db::Statement(t, QStringLiteral("insert into T_LAUBENVER_VB (ID_VER, ID_VB, VERSICHERUNG) "
                                                "values (?, ?, 'Laubenversicherung')"))
                    .execute({idVer, federation});
            },
            m_context.prompter()))
        return;
    // The helper shows the new head only when the unit of work succeeded.
    m_insurance->showNewInsurance(idVer);
}

void FederationBillingPage::newConditions()
{
    m_insurance->newConditions();
}

void FederationBillingPage::editConditions()
{
    m_insurance->editConditions();
}

// --- Year copy -----------------------------------------------------------------------------------

void FederationBillingPage::copyYear()
{
    const int federation = m_federation(), from = year();
    PageYearCopy steps;
    // Captures federation, from and the context by reference, so these steps are only valid during
    // the CopyPageYear call below.
    steps.filled = [&](int to) { return FederationYearHasData(m_context.mainDatabase(), federation, to); };
    // An empty target year is written without a question.
    steps.question = [&](int to, bool filled) {
        return filled ? QStringLiteral("Das Jahr %1 enthält bereits Vorgaben des Verbands. Sie werden durch die "
                                       "Vorgaben aus %2 ersetzt.\nWeiter?")
                            .arg(to)
                            .arg(from)
                      : QString();
    };
    // The copy runs inside the transaction that CopyPageYear hands over, from the box's year to
    // the chosen year.
    steps.copy = [&](db::Transaction& t, int to) { CopyFederationYear(t, federation, from, to); };
    steps.done = QStringLiteral("Die Vorgaben wurden in das Jahr %1 kopiert.");
    CopyPageYear(this, m_context, *m_host, from, dialogRunner, steps);
}

} // namespace qel
