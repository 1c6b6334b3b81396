/*
 * Shows one member's target charges for the year in the year box, split by cost-type group tabs,
 * and runs the charge operations on them. The dataset opens lazily: enter() opens it the first
 * time and only reloads after that, and leave() writes pending edits and closes it. Each operation
 * first calls save(), so the grid's unwritten edits reach the database before its own transaction
 * runs. It then reloads, so the grid shows what the database now holds. Member and club come
 * through callbacks that are read at each call, so the page follows whichever member the form
 * shows.
 */
#include "members_plots/ui/MemberChargesPage.h"

#include "billing/ChargeCopies.h"
#include "billing/MemberCharges.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/ChargeGrids.h"
#include "billing/ui/ChargeRuns.h"
#include "billing/ui/TfSollMaske.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace qel {

namespace {

// Warning used by compute() and savedMarkedKeys() when there is no row key to work on.
const QString kNothing = QStringLiteral("Nichts ausgewählt!");

} // namespace

MemberChargesPage::MemberChargesPage(AppContext& context, std::function<qint64()> member, std::function<int()> club,
                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_member(std::move(member)), m_club(std::move(club))
{
    setObjectName(QStringLiteral("TabSollVorgaben"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid is created inside ChargeGrid and fetched once here. Every later hook, button and
    // query goes through m_grid, so this order is needed.
    m_charges = std::make_unique<ChargeGrid>(*layout, m_context, QStringLiteral("frTabSoll"));
    m_grid = m_charges->grid();

    auto* bottom = new QHBoxLayout;
    // The year range is 1990 to 2100, and changing the value reloads the grid (see the connections
    // below).
    m_year = AddYearBox(*bottom, m_context, QStringLiteral("Jahr:"), QStringLiteral("SEJahr"), 1990, 2100);
    m_year->setToolTip(QStringLiteral("Jahresfilter bei Rechnungen erfordert noch eine Auswahl des Datums (z.B. DD, ZD)"));
    m_copy = AddCopyYearButton(*bottom, QStringLiteral("Kopiert Sollpositionen und Zeitungen ins neue Jahr"));
    m_earlier = new QCheckBox(QStringLiteral("inkl. offen von Vorjahr"));
    m_earlier->setToolTip(QStringLiteral("Anzeige aller offenen Sollpositionen (auch Vorjahre)"));
    bottom->addWidget(m_earlier);
    bottom->addStretch();
    layout->addLayout(bottom);

    // Groups of the members' cost types, then "Alles": of inactive cost types too, since a
    // member's charges of earlier years may belong to them.
    QStringList groups;
    // Loaded under runGuarded: when the query fails, the error goes to the prompter, groups stays
    // empty and the page is still built.
    runGuarded([&] { groups = CostTypeGroups(m_context.mainDatabase(), QStringLiteral("M"), false); }, m_context.prompter());
    m_charges->setGroups(groups);
    // Before the first enter() these reloads do nothing, because reload() checks m_entered.
    connect(m_year, &QSpinBox::valueChanged, this, [this] { reload(); });
    connect(m_earlier, &QCheckBox::toggled, this, [this] { reload(); });
    connect(m_copy, &QPushButton::clicked, this, &MemberChargesPage::copyYear);

    RecordSet& set = m_grid->CD();
    m_charges->editRowsWith(this, [this] { editCharge(); });
    // Every inserted row gets a fresh ID_SOLL from the database procedure, the member from the
    // callback and the year from the box, never from another row. SetNewChargeValues then fills in
    // the rest.
    set.addHook(RecordSet::Event::AfterInsert, [this](RecordSet& rows) {
        rows.setValue(QStringLiteral("ID_SOLL"),
                      GetIBSQLResult(m_context.mainDatabase(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_MG_SOLL")));
        rows.setValue(QStringLiteral("ID_MG"), m_member());
        rows.setValue(QStringLiteral("JAHR"), m_year->value());
        SetNewChargeValues(rows);
    });
    // Invoiced rows are green, but for their text.
    m_grid->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& rows = m_grid->CD();
        // The field index is looked up for each cell, and without a RENR column no cell is
        // coloured. A RENR of only blanks counts as not invoiced, because it is trimmed first.
        const int renr = rows.fieldIndex(QStringLiteral("RENR"));
        if (cell.fieldName != QLatin1String("TEXT") && renr >= 0
            && !rows.value(cell.row, renr).toString().trimmed().isEmpty()) {
            colors.background = QColor(62, 211, 24);
            colors.font = Qt::black;
        }
    });

    auto* takeOver = new QMenu(this);
    takeOver->addAction(QStringLiteral("Standard-Kostenarten f. Mitglied übernehmen"), this,
                        &MemberChargesPage::takeOverStandardPresets);
    takeOver->addAction(QStringLiteral("Kostenartgruppe f. Mitglied übernehmen"), this, &MemberChargesPage::takeOverCostTypeGroup);
    // Each setupUB call takes a slot number, a caption and a tooltip, then either a direct action
    // or a menu. Slots 1, 3, 4 and 6 carry menus; slots 2 and 5 carry actions.
    m_grid->setupUB(1, QStringLiteral("Vorgaben"), QStringLiteral("Kostenarten übernehmen"), {}, takeOver);
    m_grid->setupUB(2, QStringLiteral("Löschen"), QStringLiteral("Löschen aller nicht berechneten Sollpositionen"),
                    [this] { deleteShownOpen(); });
    auto* calc = new QMenu(this);
    // compute(true) works on the marked rows; compute(false) works on every row shown.
    calc->addAction(QStringLiteral("Berechnen der Sollst. aller ausgewählten Kostenarten"), this, [this] { compute(true); });
    calc->addAction(QStringLiteral("Berechnen der Sollst. aller angezeigten Kostenarten "), this, [this] { compute(false); });
    m_grid->setupUB(3, QStringLiteral("Berechnen"), QStringLiteral("Berechnen aller ausgewählten Kostenarten"), {}, calc);
    auto* invoice = new QMenu(this);
    invoice->addAction(QStringLiteral("Rechnungslegung der ausgewählten Sollpos. in neue Rechnung"), this,
                       &MemberChargesPage::invoiceMarked);
    invoice->addAction(QStringLiteral("Rechnungslegung der ausgewählten  Sollpositionen in vorhandene Rechnung "), this,
                       &MemberChargesPage::invoiceMarkedIntoExisting);
    invoice->addAction(QStringLiteral("Rechnungslegung aller angezeigten Sollpositionen in neue Rechnung"), this,
                       &MemberChargesPage::invoiceShown);
    m_grid->setupUB(4, QStringLiteral("Rechnung"), QStringLiteral("Rechnung erzeugen"), {}, invoice);
    m_grid->setupUB(5, QStringLiteral("Protokoll"), QStringLiteral("Zeige Berechnungsprotokoll"),
                    [this] { m_context.showProtocol(); });
    auto* tools = new QMenu(this);
    tools->addAction(QStringLiteral("bei markierten Positionen RENR zurücksetzen"), this,
                     &MemberChargesPage::releaseMarkedNumbers);
    m_grid->setupUB(6, QStringLiteral("RENR"), QStringLiteral("Rechnungsnummern zurücksetzen"), {}, tools);
    m_grid->AddPrintMenuItem(QStringLiteral("Zahlungsvorschau"), QString(), [this] { paymentPreview(); });
}

MemberChargesPage::~MemberChargesPage() = default;

QTabBar* MemberChargesPage::groupTabs() const
{
    return m_charges->groups();
}

int MemberChargesPage::runDialog(QDialog& dialog)
{
    return RunModal(dialogRunner, dialog);
}

void MemberChargesPage::enter()
{
    // Only the first call opens. m_entered is set before open() runs, so even after a failed open
    // the next enter() takes the reload path.
    if (m_entered) {
        reload();
        return;
    }
    m_entered = true;
    runGuarded([this] { open(); }, m_context.prompter());
}

bool MemberChargesPage::leave()
{
    if (!m_entered)
        return true;
    // When the pending edits can't be written or the dataset won't close, the page stays entered
    // and false tells the caller not to leave.
    if (!save() || !m_grid->CloseDataset())
        return false;
    m_entered = false;
    return true;
}

void MemberChargesPage::open()
{
    // With the box checked, rows of earlier years show too, but only while their RENR is null or
    // empty. For example, year 2024 shows every 2024 row plus a 2022 row with no invoice number,
    // but never a 2022 row that has one.
    const QString sql = m_earlier->isChecked()
        ? QStringLiteral("select K.* from T_MG_SOLL K where ID_MG = ? and ((K.JAHR = ?) or ((K.JAHR < ?) and "
                         "((K.RENR is null) or (K.RENR = ''))))")
        : QStringLiteral("select K.* from T_MG_SOLL K where ID_MG = ? and K.JAHR = ?");
    const int y = m_year->value();
    // The year is bound twice in the wider query, once for each placeholder it is compared with.
    const db::Params params = m_earlier->isChecked() ? db::Params{m_member(), y, y} : db::Params{m_member(), y};
    OpenIBBound(*m_grid, sql, params, QStringLiteral("T_MG_SOLL"), QStringLiteral("MG_KASOLL1"),
                m_context.state().CurrentUser, m_context.mainDatabase());
    m_charges->showGroup();
}

bool MemberChargesPage::save()
{
    RecordSet& set = m_grid->CD();
    // A closed dataset counts as saved, so operations run before the first enter() are not
    // blocked.
    if (!set.isOpen())
        return true;
    return m_grid->ApplyPendingUpdates();
}

void MemberChargesPage::reload()
{
    if (!m_entered)
        return;
    // When the save fails, the grid keeps its rows and unwritten edits, and nothing is reopened.
    if (!save())
        return;
    m_grid->CloseDataset();
    runGuarded([this] { open(); }, m_context.prompter());
}

QList<qint64> MemberChargesPage::keys(bool markedOnly)
{
    return m_charges->keys(markedOnly);
}

// --- Operations -------------------------------------------------------------------------------------

void MemberChargesPage::takeOverStandardPresets()
{
    if (!save())
        return;
    const int club = m_club(), y = m_year->value();
    const qint64 member = m_member();
    // runReported returns true only when the transaction ran through, and only then is the grid
    // reloaded.
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { AssignStandardPresetsToMember(t, club, y, int(member)); },
            m_context.prompter()))
        reload();
}

void MemberChargesPage::takeOverCostTypeGroup()
{
    if (!save() || !m_context.pickers())
        return;
    QString name;
    // Any nonzero result from the picker ends here with nothing changed.
    if (m_context.pickers()->GET_KAGRUPPE(name, QStringLiteral("M")) != 0)
        return;
    const int club = m_club(), y = m_year->value();
    const qint64 member = m_member();
    runGuarded(
        [&] {
            // The chosen group's list of cost types is looked up by name among the member groups
            // (BEZUG 'M'). It is shown in the question and then assigned in one transaction.
            const QString list = GetIBSQLResult(m_context.mainDatabase(), QStringLiteral("ID_LISTE"),
                                                QStringLiteral("select ID_LISTE from T_KA_GRUPPEN where NAME = ? and BEZUG = 'M'"),
                                                {name})
                                     .toString();
            if (m_context.prompter().confirm(QStringLiteral("Kostenarten %1 einfügen?").arg(list)))
                UnitOfWork::run(m_context.mainDatabase(),
                                [&](db::Transaction& t) { AssignCostTypeGroupToMember(t, club, int(member), y, list); });
        },
        m_context.prompter());
    // Unlike the standard presets, this reload runs even when the question was declined or the
    // lookup failed.
    reload();
}

void MemberChargesPage::compute(bool markedOnly)
{
    // The protocol is reset before anything else, so it holds only this run's explanation, even
    // when the save then fails.
    m_context.resetProtocol();
    if (!save())
        return;
    const QList<qint64> rows = keys(markedOnly);
    if (rows.isEmpty()) {
        m_context.prompter().warning(kNothing);
        return;
    }
    // The reload after the computation runs unconditionally.
    RunMemberRowComputation(m_context, m_club(), int(m_member()), rows);
    reload();
}

void MemberChargesPage::deleteShownOpen()
{
    if (!m_grid->CD().isOpen())
        return;
    // The question comes before the save, so declining leaves the grid's unwritten edits as they
    // are.
    if (!m_context.prompter().confirm(QStringLiteral("Es werden alle angezeigten und noch nicht in Rechnung gestellten "
                                                     "Sollpositionen gelöscht!\nWeiter?"),
                                      {}, true))
        return;
    if (!save())
        return;
    // The keys of all shown rows are passed; which of them count as open is left to
    // DeleteOpenMemberCharges.
    const QList<qint64> shown = keys(false);
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { DeleteOpenMemberCharges(t, shown); }, m_context.prompter()))
        reload();
}

QList<qint64> MemberChargesPage::savedMarkedKeys()
{
    if (!save())
        return {};
    const QList<qint64> marked = keys(true);
    if (marked.isEmpty())
        m_context.prompter().warning(kNothing);
    return marked;
}

void MemberChargesPage::invoiceMarked()
{
    const QList<qint64> marked = savedMarkedKeys();
    if (marked.isEmpty())
        return;
    WaitCursor wait;
    // The wait cursor stays until the function returns. The invoice is dated today and belongs to
    // the year shown.
    InvoiceChargesOf(m_context, InvoiceLevel::Member, int(m_member()), marked, QDate::currentDate(), m_year->value());
    reload();
}

void MemberChargesPage::invoiceMarkedIntoExisting()
{
    // Here the marked keys are read before the save and before the invoice is picked, with a
    // warning text of their own.
    const QList<qint64> marked = keys(true);
    if (marked.isEmpty()) {
        m_context.prompter().warning(QStringLiteral("Nicht ausgewählt"));
        return;
    }
    if (!m_context.pickers())
        return;
    const qint64 idRe = m_context.pickers()->Get_RE_ID_MG(int(m_member()));
    // An invoice key of zero or less means no invoice was picked; the save runs only once one was.
    if (idRe <= 0 || !save())
        return;
    InvoiceChargesOf(m_context, InvoiceLevel::Member, int(m_member()), marked, QDate::currentDate(), m_year->value(),
                     int(idRe));
    reload();
}

void MemberChargesPage::invoiceShown()
{
    QDate date = QDate::currentDate();
    // The date is asked for first, and cancelling ends here without saving. There is no empty
    // check: all shown keys go to InvoiceChargesOf as they are.
    if (!m_context.inputDate(QStringLiteral("Rechnungsdatum"), date))
        return;
    if (!save())
        return;
    InvoiceChargesOf(m_context, InvoiceLevel::Member, int(m_member()), keys(false), date, m_year->value());
    reload();
}

void MemberChargesPage::releaseMarkedNumbers()
{
    const QList<qint64> marked = savedMarkedKeys();
    if (marked.isEmpty())
        return;
    ReleaseResult result;
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { result = ReleaseChargeNumbers(t, marked); },
            m_context.prompter()))
        return;
    // One error message is shown per refused charge, so three refused rows show the message three
    // times.
    for (int i = 0; i < result.refused.size(); ++i)
        m_context.prompter().error(QStringLiteral("Rechnung nicht mehr im Entwurfsstatus, Änderung nicht möglich!"));
    reload();
    m_context.setPercent(0, 0);
}

void MemberChargesPage::copyYear()
{
    // From the year shown, never from whichever row is current.
    const int from = m_year->value();
    // The calendar year after this one is proposed, whatever year is shown.
    const int to = AskCopyTargetYear(this, from, QDate::currentDate().year() + 1, dialogRunner, m_context.prompter());
    // A target year of 0 means the question was cancelled.
    if (to == 0)
        return;
    if (!save())
        return;
    const qint64 member = m_member();
    int copied = 0;
    // Only a completed transaction reports its count, for example "4 Sollpositionen von 2024 nach
    // 2025 kopiert."; the grid is not reloaded here.
    if (UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { copied = CopyMemberChargesToYear(t, member, from, to); },
            m_context.prompter()))
        m_context.prompter().information(
            QStringLiteral("%1 Sollpositionen von %2 nach %3 kopiert.").arg(copied).arg(from).arg(to));
}

void MemberChargesPage::paymentPreview()
{
    // The preview reads the database: what the grid holds unwritten goes there first.
    if (!save())
        return;
    const qint64 member = m_member();
    const int y = m_year->value();
    // The temp table is shown only when filling it succeeded.
    if (runGuarded([&] { FillPaymentPreview(m_context.mainDatabase(), m_context.tempTables(), member, y); },
                   m_context.prompter()))
        m_context.showTempTable(QStringLiteral("TEMP"), QStringLiteral("Zahlungsvorschau"));
}

void MemberChargesPage::editCharge()
{
    RecordSet& set = m_grid->CD();
    // The mask opens in mode "V" when vVerband is set, otherwise "M", on the current group tab.
    // Afterwards the second callback writes and refreshes only the row with the edited ID_SOLL
    // key, not the whole grid.
    m_charges->editCharge(
        [&] {
            TfSollMaske dialog(m_context, set, m_context.state().vVerband ? QStringLiteral("V") : QStringLiteral("M"),
                               m_charges->group(), this);
            return runDialog(dialog);
        },
        [this](qint64 key) { m_grid->ApplyAndRefreshRow(QStringLiteral("ID_SOLL"), key); });
}

} // namespace qel
