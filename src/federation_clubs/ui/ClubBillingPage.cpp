/*
 * The club form's billing tab has a header with the billing year and, in the federation edition, a
 * choice between member and club cost types. Below it, SubPageHost runs three sub-pages: the
 * presets grid, BillingSettingsForm and ClubInsurancePage. m_bezug ("V" or "M") is the mode all
 * parts share. It decides which preset rows load, the tab caption, the header colour, the grid's
 * buttons and menus, and which sub-pages show. Sub-pages are entered and left through the host,
 * and leaving the presets writes them with savePresets, which most actions also call before
 * touching the database. The actions run their procedures in one reported transaction through
 * runWork and refresh the grid afterwards.
 */
#include "federation_clubs/ui/ClubBillingPage.h"

#include "billing/ChargeCopies.h"
#include "billing/CostTypeStatusPresets.h"
#include "billing/InvoiceDefaults.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/ChargeGrids.h"
#include "billing/ui/TfSollMaske.h"
#include "billing/ui/TfSollMaskeKA.h"
#include "federation_clubs/ui/BillingSettingsForm.h"
#include "federation_clubs/ui/ClubDataMenu.h"
#include "federation_clubs/ui/ClubInsurancePage.h"
#include "federation_clubs/ui/ClubRunMenus.h"
#include "federation_clubs/ui/PageYearCopy.h"
#include "federation_clubs/ui/SubPageHost.h"
#include "members_plots/ui/TfUGruppeDlg.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/GridColors.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString kNothing = QStringLiteral("Nichts ausgewählt!");
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The indices follow the order in which the constructor adds the sub-pages; SetPresetMode renames
// the tab at Presets.
enum SubPageIndex { Presets = 0, Settings = 1, Insurance = 2 };

} // namespace

ClubBillingPage::ClubBillingPage(AppContext& context, std::function<int()> clubKey, QWidget* parent)
    : QWidget(parent), m_context(context), m_clubKey(std::move(clubKey))
{
    setObjectName(QStringLiteral("TabAbrechnung"));
    auto* layout = new QVBoxLayout(this);
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("PanelAbrechnung"));
    m_header->setAutoFillBackground(true);
    buildHeader(m_header);
    layout->addWidget(m_header);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PC_AB"));
    layout->addWidget(m_pages, 1);
    m_host = new SubPageHost(*m_pages, m_context.prompter(), this);
    // m_year comes from buildHeader above, so the header has to be built before the host can
    // follow the year.
    m_host->followYear(*m_year);

    // The preset page is added first, so it sits at index Presets.
    buildPresetPage();
    addSubPage(m_presetPage, QStringLiteral("Vorgaben f. Mitglieder"), [this] { openPresets(); },
               [this] { return closePresets(); });
    m_settings = new BillingSettingsForm(BillingSettingsForm::Level::Club, m_context);
    addSubPage(
        m_settings, QStringLiteral("Abrechnungs- Einstellungen"),
        [this] {
            m_settings->open(m_clubKey(), year());
            // The member panel shows only in member mode ("M").
            m_settings->setMemberPanelVisible(m_bezug == QLatin1String("M"));
        },
        [this] {
            // A failed save keeps the user on the page (false), and the row stays in edit; the row
            // is closed only after it was written.
            if (!m_settings->save())
                return false;
            m_settings->close();
            return true;
        });
    m_insurance = new ClubInsurancePage(m_context, m_clubKey, [this] { return year(); });
    // Insurance dialogs run through runDialog, so a dialogRunner set on this page drives them too.
    m_insurance->dialogRunner = [this](QDialog& d) { return runDialog(d); };
    addSubPage(m_insurance, QStringLiteral("Laubenversicherung"), [this] { m_insurance->enter(); },
               [this] { return m_insurance->leave(); });
    // The menus exist before SetPresetMode, which hands the current mode's menus to the grid
    // buttons.
    buildMenus();
    // The federation edition starts with the club's presets ("V"), the club edition with the
    // members' ("M").
    SetPresetMode(m_context.state().vVerband ? QStringLiteral("V") : QStringLiteral("M"));
}

ClubBillingPage::~ClubBillingPage() = default;

QTabBar* ClubBillingPage::groupTabs() const
{
    return m_charges->groups();
}

void ClubBillingPage::buildHeader(QWidget* header)
{
    auto* row = new QHBoxLayout(header);
    // Years from 1900 to 2999 can be chosen.
    m_year = AddYearBox(*row, m_context, QStringLiteral("Abrechnungsjahr:"), QStringLiteral("EGJahr"), 1900, 2999);
    m_copyYear = AddCopyYearButton(
        *row, QStringLiteral("Kopiert Kostenarten, Laubenversicherungen, Abrechnungsvorgaben, Zeitungen, Bodenwerte  in neues Jahr"));
    m_copyYear->setObjectName(QStringLiteral("BitBtn5"));
    connect(m_copyYear, &QPushButton::clicked, this, &ClubBillingPage::copyYear);
    row->addSpacing(20);
    m_kaLabel = new QLabel(QStringLiteral("Kostenarten Verein"));
    row->addWidget(m_kaLabel);
    if (m_context.state().vVerband) {
        m_rbMembers = new QRadioButton(QStringLiteral("Kostenarten Mitglieder"));
        m_rbClub = new QRadioButton(QStringLiteral("Kostenarten Verein"));
        m_rbClub->setChecked(true);
        auto* group = new QButtonGroup(header);
        group->addButton(m_rbMembers);
        group->addButton(m_rbClub);
        row->addWidget(m_rbMembers);
        row->addWidget(m_rbClub);
        connect(m_rbMembers, &QRadioButton::toggled, this, [this](bool on) {
            // rbVEClick: the presets of the chosen level, the current sub-page entered anew.
            if (!m_host->suspend()) {
                // The toggle is undone. The button whose signal fired is blocked while its partner
                // is checked again, so unchecking it does not run this handler a second time.
                const QSignalBlocker block(on ? m_rbMembers : m_rbClub);
                (on ? m_rbClub : m_rbMembers)->setChecked(true);
                return;
            }
            // The mode changes between suspend and resume, so the current sub-page is entered
            // again with the new mode.
            SetPresetMode(on ? QStringLiteral("M") : QStringLiteral("V"));
            m_host->resume();
        });
    }
    row->addStretch(1);
}

void ClubBillingPage::buildPresetPage()
{
    m_presetPage = new QWidget;
    m_presetPage->setObjectName(QStringLiteral("TabVorgaben"));
    auto* layout = new QVBoxLayout(m_presetPage);
    layout->setContentsMargins(0, 0, 0, 0);
    m_charges = std::make_unique<ChargeGrid>(*layout, m_context, QStringLiteral("frTabSoll"));
    m_grid = m_charges->grid();
    m_charges->editRowsWith(this, [this] { editPreset(); });

    RecordSet& set = m_grid->CD();
    // Each new preset row gets an ID_SOLL from P_GETNEXT_ID_SOLL_VE, the club, the shown year and
    // then the default charge values. BEZUG is set last, to the current mode.
    set.addHook(RecordSet::Event::AfterInsert, [this](RecordSet& rows) {
        rows.setValue(QStringLiteral("ID_SOLL"),
                      GetIBSQLResult(m_context.mainDatabase(), QStringLiteral("ID"), QStringLiteral("select ID from P_GETNEXT_ID_SOLL_VE")));
        rows.setValue(QStringLiteral("ID_VE"), m_clubKey());
        rows.setValue(QStringLiteral("JAHR"), year());
        SetNewChargeValues(rows);
        rows.setValue(QStringLiteral("BEZUG"), m_bezug);
    });
    // The print flag before an edit, so that a changed one reaches the members' charges.
    set.addHook(RecordSet::Event::BeforeEdit,
                [this](RecordSet& rows) { m_daBefore = rows.value(QStringLiteral("DA")).toString(); });
    // STATUS and TEXT turn silver when the trimmed STATUS is not "A". A non-blank RENR colours
    // TEXT with markColor in black, which wins over silver because it is set later.
    m_grid->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        const RecordSet& rows = m_grid->CD();
        const int status = rows.fieldIndex(QStringLiteral("STATUS"));
        const int renr = rows.fieldIndex(QStringLiteral("RENR"));
        // Without a STATUS column, every row counts as active.
        const bool inactive = status >= 0 && rows.value(cell.row, status).toString().trimmed() != QLatin1String("A");
        if ((cell.fieldName == QLatin1String("STATUS") || cell.fieldName == QLatin1String("TEXT")) && inactive)
            colors.background = kSilver;
        if (cell.fieldName == QLatin1String("TEXT") && renr >= 0
            && !rows.value(cell.row, renr).toString().trimmed().isEmpty()) {
            colors.background = toQColor(m_grid->colors().markColor);
            colors.font = Qt::black;
        }
    });
}

void ClubBillingPage::buildMenus()
{
    auto menu = [this](const QString& title) { return new QMenu(title, this); };
    // Each mode gets its own take-over menu; SetPresetMode puts one of them on button 1.
    m_clubMenus.takeOver = menu(QString());
    m_clubMenus.takeOver->addAction(QStringLiteral("Alle Vorgaben aus den Stamm-Kostenarten übernehmen"), this,
                                    &ClubBillingPage::takeOverStandardPresets);

    QMenu* memberPresets = m_memberMenus.takeOver = menu(QString());
    memberPresets->setToolTipsVisible(true);
    memberPresets->addAction(QStringLiteral("Standardkostenarten f. Vereinsversion übernehmen"), this,
                             &ClubBillingPage::takeOverStandardPresets);
    memberPresets->addSeparator();
    const std::pair<const char*, KaPreset> templates[] = {
        {"Wasser verbrauchsabhängig ohne Schwund setzen", KaPreset::WaterWithoutLoss},
        {"Wasser verbrauchsabhängig mit Schwund setzen", KaPreset::WaterWithLoss},
        {"Wasser Pauschalabrechnung setzen", KaPreset::WaterFlat},
        {"Strom verbrauchsabhängig ohne Schwund setzen", KaPreset::PowerWithoutLoss},
        {"Strom verbrauchsabhängig mit Schwund setzen", KaPreset::PowerWithLoss},
        {"Strom Pauschalabrechnung setzen", KaPreset::PowerFlat},
    };
    // Each action passes its KaPreset as an int to applyConsumptionTemplate.
    for (const auto& [caption, preset] : templates) {
        QAction* a = memberPresets->addAction(QString::fromUtf8(caption), this,
                                              [this, p = preset] { applyConsumptionTemplate(int(p)); });
        a->setToolTip(QStringLiteral("Setzt Stamm-Kostenarten (!) und Kostenarten im Verein auf Vorgaben"));
    }

    m_assign = menu(QString());
    m_assign->setToolTipsVisible(true);
    QMenu* to = m_assign->addMenu(QStringLiteral("Zuordnen"));
    to->addAction(QStringLiteral("zu allen Mitgliedern"), this, [this] { AssignPresetsToMembers(AllStatuses); });
    to->addAction(QStringLiteral("zu Mitgliedern mit Status ..."), this, &ClubBillingPage::assignToMembersWithStatus);
    to->addAction(QStringLiteral("zu Mitgliedern einer Mitgliedergruppe ..."), this, &ClubBillingPage::assignToMemberGroup)
        ->setToolTip(QStringLiteral("Zuordnung ausgewählter Kostenarten zu Mitgliedern einer Mitgliedergruppe"));
    QMenu* from = m_assign->addMenu(QStringLiteral("Löschen"));
    from->addAction(QStringLiteral("bei allen Mitgliedern"), this, [this] { DeletePresetsFromMembers(AllStatuses); });
    from->addAction(QStringLiteral("bei Mitgliedern mit Status ..."), this, &ClubBillingPage::deleteFromMembersWithStatus);
    from->addAction(QStringLiteral("bei Mitgliedern einer Mitgliedergruppe ..."), this,
                    &ClubBillingPage::deleteFromMemberGroup);

    // The charge and invoice runs of the club and of its members.
    for (ModeMenus* menus : {&m_clubMenus, &m_memberMenus}) {
        // Each mode gets its own calculation and invoice menus, which SetPresetMode puts on
        // buttons 4 and 5.
        menus->calc = menu(QString());
        menus->invoice = menu(QString());
    }
    // One host serves all four fills. Its functions read the page's club, year, marks and rows
    // only when they are called.
    const ClubRunHost host = runHost();
    FillClubChargeCalcMenu(*m_clubMenus.calc, m_context, host);
    FillMemberCalcMenu(*m_memberMenus.calc, m_context, host);
    FillClubInvoiceMenu(*m_clubMenus.invoice, m_context, host);
    FillMemberInvoiceMenu(*m_memberMenus.invoice, m_context, host);

    m_tools = menu(QString());
    m_tools->addAction(QStringLiteral("Für markierte Positionen bei Mitgliedern in Sollst. \"Anhang drucken\" setzen"),
                       this, [this] { setPrintAttachment(true); });
    m_tools->addAction(QStringLiteral("Für markierte Positionen bei Mitgliedern in Sollst. \"Anhang drucken\" rücksetzen"),
                       this, [this] { setPrintAttachment(false); });
    m_tools->addAction(QStringLiteral("Markierte Positionen in neues Jahr kopieren"), this,
                       &ClubBillingPage::copyMarkedToYear);
    m_tools->addSeparator();
    AddClubRepairActions(*m_tools, m_context, m_clubKey, [this] { return year(); }, [this] { m_grid->Refresh(); });

    // Buttons 2, 3, 6 and 7 are set up once here; SetPresetMode sets 1, 4 and 5 and shows or hides
    // 2, 3 and 6.
    m_grid->setupUB(2, QStringLiteral("Löschen"), QStringLiteral("Löschen aller nicht in Rechnung gestellten Sollpositionen"),
                    [this] { deleteShownOpenPresets(); });
    m_grid->setupUB(3, QStringLiteral("Zuordnung"), QStringLiteral("Zuordnung von Kostenarten zu Mitgliedern"), {}, m_assign);
    m_grid->setupUB(6, QStringLiteral("Hilfsfunktionen"), QStringLiteral("Hilfsfunktionen"), {}, m_tools);
    m_grid->setupUB(7, QStringLiteral("Protokoll"), QStringLiteral("Zeige Berechnungsprotokoll"),
                    [this] { m_context.showProtocol(); });
}

int ClubBillingPage::addSubPage(QWidget* page, const QString& caption, std::function<void()> enter,
                                std::function<bool()> leave, Shown shown)
{
    // Entries are appended in the order the host adds tabs, so m_shown entry i belongs to tab i.
    m_shown.append(shown);
    const int index = m_host->add(page, caption, std::move(enter), std::move(leave));
    updateVisibility();
    return index;
}

int ClubBillingPage::year() const
{
    return m_year->value();
}

void ClubBillingPage::setYear(int year)
{
    m_year->setValue(year);
}

void ClubBillingPage::SetPresetMode(const QString& bezug)
{
    // Any value other than "V" counts as "M".
    m_bezug = bezug == QLatin1String("V") ? QStringLiteral("V") : QStringLiteral("M");
    const bool club = m_bezug == QLatin1String("V");
    m_pages->setTabText(Presets, club ? QStringLiteral("Soll-Vorgaben Verein") : QStringLiteral("Vorgaben f. Mitglieder"));
    // The page caption is set only when switching to club mode; member mode leaves it as it is.
    if (club && setPageCaption)
        setPageCaption(QStringLiteral("Abrechnung"));
    QPalette palette = m_header->palette();
    palette.setColor(QPalette::Window, club ? QColor(Qt::yellow) : kSilver);
    m_header->setPalette(palette);
    m_kaLabel->setVisible(club);
    m_settings->setMemberPanelVisible(!club);
    const ModeMenus& menus = club ? m_clubMenus : m_memberMenus;
    m_grid->setupUB(1, QStringLiteral("Vorgaben"),
                    club ? QStringLiteral("Alle Vorgaben aus den Stamm-Kostenarten übernehmen")
                         : QStringLiteral("Setzt Stamm-Kostenarten (!) und Kostenarten im Verein auf Vorgaben"),
                    {}, menus.takeOver);
    // The delete button shows only in club mode, and the assignment button only in member mode.
    m_grid->UB(2)->setVisible(club);
    m_grid->UB(3)->setVisible(!club);
    m_grid->setupUB(4, QStringLiteral("Berechnen"), QStringLiteral("Berechnen von Sollstellungsbeträgen"), {},
                    menus.calc);
    m_grid->setupUB(5, QStringLiteral("Rechnungen"),
                    club ? QStringLiteral("Rechnung für Verein erstellen") : QStringLiteral("Mitglieder-Rechnungen erstellen"),
                    {}, menus.invoice);
    m_grid->UB(6)->setVisible(!club);
    updateVisibility();
}

void ClubBillingPage::updateVisibility()
{
    const bool club = m_bezug == QLatin1String("V");
    for (int i = 0; i < m_shown.size(); ++i) {
        const Shown shown = m_shown.at(i);
        // Always shows in both modes, ClubCharges only in club mode, and any other value only in
        // member mode. For example, ClubCharges in mode "M" gives (true) == false, so the tab is
        // hidden.
        m_pages->setTabVisible(i, shown == Shown::Always || (shown == Shown::ClubCharges) == club);
    }
}

// --- Entering and leaving ------------------------------------------------------------------------

void ClubBillingPage::enter()
{
    m_host->enter();
}

bool ClubBillingPage::leave()
{
    return m_host->leave();
}

// --- Presets grid -----------------------------------------------------------------------------------

void ClubBillingPage::openPresets()
{
    QStringList groups;
    // A failing group read is shown and leaves the list empty.
    runGuarded([&] { groups = CostTypeGroups(m_context.mainDatabase(), m_bezug, true); }, m_context.prompter());
    m_charges->setGroups(groups);
    // Rows are filtered by club, shown year and mode, so switching the mode loads the other
    // level's presets.
    OpenIBBound(*m_grid, QStringLiteral("select K.*  from T_VE_SOLL K  where ID_VE=? and K.JAHR=? and BEZUG=?"),
                {m_clubKey(), year(), m_bezug}, QStringLiteral("T_VE_SOLL"), QStringLiteral("VE_SOLL"),
                m_context.state().CurrentUser, m_context.mainDatabase());
    m_charges->showGroup();
}

bool ClubBillingPage::closePresets()
{
    // With the grid closed, there is nothing to write and the page may be left.
    if (!m_grid->CD().isOpen())
        return true;
    // Rows that cannot be written keep the page open.
    if (!savePresets())
        return false;
    return m_grid->CloseDataset();
}

bool ClubBillingPage::savePresets()
{
    RecordSet& set = m_grid->CD();
    if (!set.isOpen())
        return true;
    // A changed print flag of a member preset reaches the members' open charges of that cost
    // type and year in the same transaction that writes the preset (club edition).
    struct DaChange {
        int idKa;
        int year;
        bool print;
    };
    QList<DaChange> daChanges;
    // The row in edit is posted first. Its DA from before the edit (kept by the BeforeEdit hook)
    // is compared with the current value.
    if (set.isEditing()) {
        const QString before = m_daBefore;
        const QString after = set.value(QStringLiteral("DA")).toString();
        // Only the club edition in member mode passes a changed flag on. "J" becomes true,
        // anything else false.
        const bool follow = !m_context.state().vVerband && m_bezug == QLatin1String("M") && before != after;
        if (follow)
            daChanges.append({set.value(QStringLiteral("ID_KA")).toInt(), set.value(QStringLiteral("JAHR")).toInt(),
                              after == QLatin1String("J")});
        try {
            set.post();
        } catch (const Error& e) {
            m_context.prompter().error(e.message());
            return false;
        }
    }
    // With no pending changes and no flag to pass on, nothing is written.
    if (!set.hasChanges() && daChanges.isEmpty())
        return true;
    const int club = m_clubKey();
    const bool saved = UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            // The grid's updates and the member flag changes share one transaction, so either both
            // are written or neither.
            m_grid->ApplyPendingUpdates(t);
            for (const DaChange& c : daChanges)
                SetMemberChargesPrintAttachment(t, club, c.year, c.idKa, c.print);
        },
        m_context.prompter());
    // The change log is merged only after a successful commit, so after a failure the changes stay
    // pending for another try.
    if (saved)
        set.mergeChangeLog();
    return saved;
}

int ClubBillingPage::runDialog(QDialog& dialog)
{
    return RunModal(dialogRunner, dialog);
}

void ClubBillingPage::editPreset()
{
    RecordSet& set = m_charges->rows();
    // After an accepted dialog, savePresets writes the row and RefreshRow reloads it by its
    // ID_SOLL.
    m_charges->editCharge(
        [&] {
            // Only the federation edition in club mode uses TfSollMaske with the current group.
            // Every other case edits a member preset in TfSollMaskeKA.
            if (m_context.state().vVerband && m_bezug == QLatin1String("V")) {
                TfSollMaske dialog(m_context, set, QStringLiteral("V"), m_charges->group(), this);
                return runDialog(dialog);
            } else {
                TfSollMaskeKA dialog(m_context, set, QStringLiteral("M"), this);
                return runDialog(dialog);
            }
        },
        [this](qint64 key) {
            if (savePresets())
                m_grid->RefreshRow(QStringLiteral("ID_SOLL"), key);
        });
}

QList<PresetCopy> ClubBillingPage::markedPresets(bool report)
{
    QList<PresetCopy> rows;
    RecordSet& set = m_grid->CD();
    if (!set.isOpen())
        return rows;
    // Column indices are looked up once; a marked row is then read by its id without moving the
    // cursor.
    const int ka = set.fieldIndex(QStringLiteral("ID_KA")), q = set.fieldIndex(QStringLiteral("BMENGE")),
              p = set.fieldIndex(QStringLiteral("EBETRAG")), g = set.fieldIndex(QStringLiteral("GBETRAG")),
              s = set.fieldIndex(QStringLiteral("STATUS")), da = set.fieldIndex(QStringLiteral("DA")), bz = set.fieldIndex(QStringLiteral("BEZUG"));
    for (RecordSet::RowId id : m_grid->markedRows()) {
        rows.append({set.valueOf(id, ka).toInt(), set.valueOf(id, q).toMoney(), set.valueOf(id, p).toMoney(),
                     set.valueOf(id, g).toMoney(), set.valueOf(id, s).toString(), set.valueOf(id, da).toString(),
                     set.valueOf(id, bz).toString()});
    }
    // The warning is shown only when report is true; callers that already warned pass false.
    if (rows.isEmpty() && report)
        m_context.prompter().warning(kNothing);
    return rows;
}

ClubRunHost ClubBillingPage::runHost()
{
    ClubRunHost host;
    host.clubKey = m_clubKey;
    host.year = [this] { return year(); };
    host.save = [this] { return savePresets(); };
    host.marked = [this] { return m_charges->keys(true); };
    host.shown = [this] { return m_charges->keys(false); };
    host.markedCostTypes = [this] {
        QList<int> types;
        for (const PresetCopy& row : markedPresets(false))
            types << row.idKa;
        return types;
    };
    // The refresh is skipped while the grid is closed.
    host.refresh = [this] {
        if (m_grid->CD().isOpen())
            m_grid->Refresh();
    };
    host.parent = this;
    return host;
}

bool ClubBillingPage::runWork(const std::function<void(db::Transaction&)>& work)
{
    // The wait cursor lasts as long as the transaction and its reported error, if any.
    WaitCursor wait;
    return UnitOfWork::runReported(m_context.mainDatabase(), work, m_context.prompter());
}

void ClubBillingPage::CopyStandardPresets()
{
    if (!m_context.prompter().confirm(QStringLiteral("Standardvorgaben überschreiben evtl. bereits gefüllte Felder.\nWeiter?")))
        return;
    const int club = m_clubKey(), y = year();
    // The federation edition copies the active cost types to the club; the club edition copies the
    // standard cost types for the members.
    const bool federation = m_context.state().vVerband;
    if (runWork([&](db::Transaction& t) {
            if (federation)
                CopyActiveCostTypesToClub(t, club, y);
            else
                CopyStandardCostTypesForMembers(t, club, y);
        }))
        m_grid->Refresh();
}

void ClubBillingPage::takeOverStandardPresets()
{
    // Member mode asks first, because the take-over covers every cost type, not only the shown
    // group.
    if (m_bezug == QLatin1String("M")
        && !m_context.prompter().confirm(QStringLiteral("Es werden alle Kostenarten übernommen,\nnicht nur die aktuelle Gruppe!\nWeiter?")))
        return;
    if (!savePresets())
        return;
    CopyStandardPresets();
}

void ClubBillingPage::applyConsumptionTemplate(int preset)
{
    if (!m_context.prompter().confirm(
            QStringLiteral("Achtung!\nHierdurch werden auch die Stamm-Kostenarten angepasst!\nWeiter?")))
        return;
    if (!savePresets())
        return;
    // The status list is set on the cost type table for "M". Only if that succeeded does
    // CopyStandardPresets run, and it asks once more; the refresh happens either way.
    const bool applied = runGuarded(
        [&] {
            SetKAStatusListe(m_context.mainDatabase(), m_context.prompter(), CostTypeTable, QStringLiteral("M"),
                             StatusListOf(KaPreset(preset)));
        },
        m_context.prompter());
    if (applied)
        CopyStandardPresets();
    m_grid->Refresh();
}

void ClubBillingPage::AssignPresetsToMembers(const QString& status)
{
    if (!savePresets())
        return;
    const QList<PresetCopy> rows = markedPresets();
    if (rows.isEmpty())
        return;
    assignCounting(rows, [&](db::Transaction& t, int club, int y, int idKa) { AssignPresetToMembers(t, club, y, idKa, status); });
}

void ClubBillingPage::assignCounting(const QList<PresetCopy>& rows,
                                     const std::function<void(db::Transaction&, int, int, int)>& assign)
{
    const int club = m_clubKey(), y = year();
    int added = 0;
    if (!runWork([&](db::Transaction& t) {
            for (const PresetCopy& row : rows) {
                // The members' charges of each cost type are counted before and after assigning,
                // and the differences are summed: 10 before and 14 after adds 4. A failed
                // transaction ends without the count message.
                const int before = CountMemberCharges(t, club, y, row.idKa);
                assign(t, club, y, row.idKa);
                added += CountMemberCharges(t, club, y, row.idKa) - before;
            }
        }))
        return;
    QString text = added == 1 ? QStringLiteral("1 Sollposition bei Mitgliedern zugeordnet.")
                              : QStringLiteral("%1 Sollpositionen bei Mitgliedern zugeordnet.").arg(added);
    // The fee presets are what a reminder charges; the procedures give them to no member.
    for (const PresetCopy& row : rows)
        if (row.idKa == KaReminderFee1 || row.idKa == KaReminderFee2) {
            text += QStringLiteral("\nDie Mahngebühren (Kostenarten 6200, 6210) werden keinem Mitglied zugeordnet: "
                                   "sie werden mit der Mahnung erhoben.");
            break;
        }
    m_context.prompter().information(text);
}

bool ClubBillingPage::DeletePresetsFromMembers(const QString& status)
{
    if (!savePresets())
        return false;
    const QList<PresetCopy> rows = markedPresets();
    if (rows.isEmpty())
        return false;
    // The confirmation comes only after the marks were checked, so an empty selection asks
    // nothing.
    if (!m_context.prompter().confirm(QStringLiteral("Es werden alle markierten und noch nicht in Rechnung gestellten "
                                                     "Sollpositionen\n bei allen Mitgliedern des Vereins gelöscht!\nWeiter?")))
        return false;
    const int club = m_clubKey(), y = year();
    return runWork([&](db::Transaction& t) {
        for (const PresetCopy& row : rows)
            DeletePresetFromMembers(t, club, y, row.idKa, status);
    });
}

void ClubBillingPage::assignToMembersWithStatus()
{
    forChosenStatuses([this](const QString& status) { AssignPresetsToMembers(status); });
}

void ClubBillingPage::deleteFromMembersWithStatus()
{
    forChosenStatuses([this](const QString& status) { DeletePresetsFromMembers(status); });
}

// The marked presets saved, the statuses the user chooses one by one.
void ClubBillingPage::forChosenStatuses(const std::function<void(const QString& status)>& step)
{
    // Chosen text such as "a, p" is upper-cased, split at commas and trimmed, giving "A" and "P".
    // Each status then runs its own step, which saves, reads the marks again and, when deleting,
    // asks again.
    if (!savePresets() || markedPresets().isEmpty())
        return;
    const QString chosen = m_context.chooseStatusList().toUpper();
    for (const QString& letter : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts))
        step(letter.trimmed());
}

namespace {

// The member group as the procedures take it: upper case, no trailing blanks.
QString normalGroup(const QString& group)
{
    QString g = group.toUpper();
    // Only trailing blanks are removed; leading blanks stay.
    while (g.endsWith(QLatin1Char(' ')))
        g.chop(1);
    return g;
}

} // namespace

bool ClubBillingPage::chooseGroupForMarked(QString& group, QList<PresetCopy>& rows)
{
    TfUGruppeDlg dialog(m_context.mainDatabase(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    group = normalGroup(dialog.UGRUPPE());
    // A blank group ends here. Otherwise the presets are saved before the marks are read.
    if (group.trimmed().isEmpty() || !savePresets())
        return false;
    rows = markedPresets();
    return !rows.isEmpty();
}

void ClubBillingPage::assignToMemberGroup()
{
    QString group;
    QList<PresetCopy> rows;
    if (!chooseGroupForMarked(group, rows))
        return;
    assignCounting(rows, [&](db::Transaction& t, int club, int y, int idKa) { AssignPresetToMemberGroup(t, club, y, idKa, group); });
}

void ClubBillingPage::deleteFromMemberGroup()
{
    QString group;
    QList<PresetCopy> rows;
    if (!chooseGroupForMarked(group, rows))
        return;
    const int club = m_clubKey(), y = year();
    runWork([&](db::Transaction& t) {
        for (const PresetCopy& row : rows)
            DeletePresetFromMemberGroup(t, club, y, row.idKa, group);
    });
}

void ClubBillingPage::deleteShownOpenPresets()
{
    RecordSet& set = m_grid->CD();
    if (!set.isOpen())
        return;
    if (!m_context.prompter().confirm(
            QStringLiteral("Es werden alle angezeigten und noch nicht berechneten Sollpositionen gelöscht!\nWeiter?")))
        return;
    if (!savePresets())
        return;
    // The keys of all shown rows are taken, but the statement deletes only rows whose RENR is NULL
    // or empty; invoiced rows stay.
    const QList<qint64> keys = m_charges->keys(false);
    const bool done = runWork([&](db::Transaction& t) {
        // The statement is prepared once and run once per key within the same transaction.
        db::Statement del(t, QStringLiteral("delete from T_VE_SOLL where (ID_SOLL=?) and ((RENR is NULL) or (RENR=''))"));
        for (qint64 key : keys)
            del.execute({key});
    });
    if (done)
        m_grid->Refresh();
}

void ClubBillingPage::setPrintAttachment(bool print)
{
    if (!savePresets())
        return;
    RecordSet& set = m_grid->CD();
    const std::vector<RecordSet::RowId> marked = m_grid->markedRows();
    if (marked.empty()) {
        m_context.prompter().warning(kNothing);
        return;
    }
    const QString flag = print ? QStringLiteral("J") : QStringLiteral("N");
    // The federation edition edits DA in the marked presets themselves and then writes them with
    // savePresets. The club edition sets the flag in the members' charges directly.
    if (m_context.state().vVerband) {
        // The federation edition sets the flag of the presets themselves.
        const bool done = runGuarded(
            [&] {
                for (RecordSet::RowId id : marked) {
                    // A marked row that can no longer be found is skipped.
                    if (!set.gotoId(id))
                        continue;
                    set.edit();
                    set.setValue(QStringLiteral("DA"), flag);
                    set.post();
                }
            },
            m_context.prompter());
        if (done)
            savePresets();
    } else {
        // Passing false gives no second warning; the marks were checked above.
        const QList<PresetCopy> rows = markedPresets(false);
        const int club = m_clubKey(), y = year();
        runWork([&](db::Transaction& t) {
            for (const PresetCopy& row : rows)
                SetMemberChargesPrintAttachment(t, club, y, row.idKa, print);
        });
    }
    m_grid->Refresh();
}

void ClubBillingPage::copyMarkedToYear()
{
    if (!savePresets())
        return;
    if (markedPresets().isEmpty())
        return;
    // The keys are read before the year dialog, so they are the rows that were marked when the
    // action started.
    const QList<qint64> rows = m_charges->keys(true);
    // The suggested year is the next one; 0 means the dialog was cancelled.
    const int target = AskTargetYear(this, year() + 1, dialogRunner);
    if (target == 0)
        return;
    const int club = m_clubKey();
    if (runWork([&](db::Transaction& t) { CopyMarkedClubRowsToYear(t, club, target, rows); }))
        m_context.prompter().information(QStringLiteral("Die markierten Positionen wurden in das Jahr %1 kopiert.").arg(target));
}

void ClubBillingPage::copyYear()
{
    const int club = m_clubKey(), from = year();
    PageYearCopy steps;
    // Checks whether the target year already holds data of the club; the question then adds that
    // open positions are replaced and calculated ones kept.
    steps.filled = [&](int to) { return ClubYearHasData(m_context.mainDatabase(), club, to); };
    steps.question = [&](int to, bool filled) {
        QString question = QStringLiteral("Kostenarten, Laubenversicherungen, Abrechnungsvorgaben und Zeitungen des "
                                          "Vereins aus %1 in das Jahr %2 kopieren?\nDie Bodenwerte und Hebesätze der "
                                          "Gemarkungen gelten für alle Vereine und werden für alle Vereine kopiert.")
                               .arg(from)
                               .arg(to);
        if (filled)
            question += QStringLiteral("\nDas Jahr %1 enthält bereits Daten des Vereins: offene Positionen werden "
                                       "ersetzt, berechnete bleiben unverändert.")
                            .arg(to);
        return question;
    };
    steps.copy = [&](db::Transaction& t, int to) { CopyClubYear(t, club, from, to); };
    steps.done = QStringLiteral("Die Daten wurden in das Jahr %1 kopiert.");
    CopyPageYear(this, m_context, *m_host, from, dialogRunner, steps);
}

} // namespace qel
