/*
 * Keeps a club's insurance heads in an upper grid. A stacked lower pane shows either the detailed
 * conditions or the premium grading of the chosen insurance and year. enter opens the heads, reads
 * the club's insurance mode once and picks the lower grid; after that, each row move in the heads
 * reopens the lower grid through openLower. InsuranceConditions shares the heads and conditions
 * grids and runs the new-row and conditions dialogs. Every write (a new insurance, saving or
 * loading the standard) runs in a UnitOfWork that reports failures through the prompter.
 */
#include "federation_clubs/ui/ClubInsurancePage.h"

#include "billing/BillingSettings.h"
#include "billing/InsuranceTemplates.h"
#include "billing/ui/BillingUiSupport.h"
#include "federation_clubs/ui/InsuranceConditions.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/db/Transaction.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qel {

namespace {

// Latin-1 conversion of a field-name literal.
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

ClubInsurancePage::ClubInsurancePage(AppContext& context, std::function<int()> clubKey, std::function<int()> year,
                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_clubKey(std::move(clubKey)), m_year(std::move(year))
{
    setObjectName(QStringLiteral("TabLaubenversicherung"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical);
    layout->addWidget(splitter);

    // One menu shared by the Standard buttons of the heads grid and the grading grid.
    m_standard = new QMenu(this);
    m_standard->addAction(QStringLiteral("als Standard speichern"), this, &ClubInsurancePage::saveAsStandard);
    m_standard->addAction(QStringLiteral("gespeicherten Standard laden"), this, &ClubInsurancePage::loadStandard);

    m_heads = new TfrTabG;
    m_heads->setObjectName(QStringLiteral("frTabLVKopf"));
    m_heads->setupUB(1, QStringLiteral("Standard"), QStringLiteral("Standardvorgaben"), {}, m_standard);
    m_heads->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newInsurance(); });
    m_heads->CD().addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) {
        // Skipped before enter has chosen the mode, and while the editor's dialog is open.
        if (m_entered && !m_editor->dialogOpen())
            openLower();
    });
    splitter->addWidget(m_heads);

    m_lower = new QStackedWidget;
    m_conditions = new TfrTabG;
    m_conditions->setObjectName(QStringLiteral("frTabLVPos"));
    m_editor = new InsuranceConditions(context, *m_heads, *m_conditions, field("ID_VE"), m_clubKey, m_year, this);
    // Routes the editor's dialogs through the page's dialogRunner.
    m_editor->dialogRunner = [this](QDialog& dialog) { return runDialog(dialog); };
    // A new row starts without glass and additional insurances.
    m_editor->newRowDefaults = [](RecordSet& set) {
        set.setValue(field("STP_GLAS"), QStringLiteral("N"));
        set.setValue(field("WERT_GLAS"), Money());
        for (int i = 1; i <= 4; ++i)
            set.setValue(QStringLiteral("STP_ZV%1").arg(i), QStringLiteral("N"));
    };
    m_lower->addWidget(m_conditions);

    m_grading = new TfrTabG;
    m_grading->setObjectName(QStringLiteral("frTabLVStaffel"));
    m_grading->setupUB(1, QStringLiteral("Standard"), QStringLiteral("Standardvorgaben"), {}, m_standard);
    // New grading rows belong to the current club, the year and the selected insurance.
    m_grading->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        set.setValue(field("ID_VE"), m_clubKey());
        set.setValue(field("JAHR"), m_year());
        set.setValue(field("ID_VER"), currentInsurance());
    });
    m_lower->addWidget(m_grading);
    splitter->addWidget(m_lower);
    // Only the lower pane has a stretch factor, so it takes the extra height.
    splitter->setStretchFactor(1, 2);
}

ClubInsurancePage::~ClubInsurancePage() = default;

int ClubInsurancePage::runDialog(QDialog& dialog)
{
    return dialogRunner ? dialogRunner(dialog) : dialog.exec();
}

int ClubInsurancePage::currentInsurance() const
{
    return m_editor->currentInsurance();
}

void ClubInsurancePage::enter()
{
    OpenBoundGrid(*m_heads, m_context, QStringLiteral("select K.*  from T_LAUBENVER K where ID_VE=?"), {m_clubKey()},
                  QStringLiteral("T_LAUBENVER"), QStringLiteral("LV_KOPF_VE"));
    // Only mode "D" counts as detailed; any other value, including an empty one, selects the
    // grading.
    m_detailed = ClubInsuranceMode(m_context.mainDatabase(), m_clubKey(), m_year()) == QLatin1String("D");
    m_lower->setCurrentWidget(m_detailed ? static_cast<QWidget*>(m_conditions) : m_grading);
    // Set after the mode is known, so the AfterScroll hook never opens the grid of a stale mode.
    m_entered = true;
    openLower();
}

bool ClubInsurancePage::leave()
{
    // The lower grids close first; a failed close returns false and keeps the page entered.
    if (!closeLower())
        return false;
    if (m_heads->CD().isOpen() && !m_heads->CloseDataset())
        return false;
    m_entered = false;
    return true;
}

bool ClubInsurancePage::closeLower()
{
    // Both grids are closed, even the hidden one.
    for (TfrTabG* grid : {m_conditions, m_grading}) {
        if (grid->CD().isOpen() && !grid->CloseDataset())
            return false;
    }
    return true;
}

void ClubInsurancePage::openLower()
{
    if (!closeLower())
        return;
    // In the order of the placeholders: ID_VER, ID_VE, JAHR.
    const db::Params params{currentInsurance(), m_clubKey(), m_year()};
    if (m_detailed)
        OpenBoundGrid(*m_conditions, m_context,
                      QStringLiteral("select *  from T_LAUBENVER_POS  where ID_VER=? and (ID_VE=?) and JAHR=?"), params,
                      QStringLiteral("T_LAUBENVER_POS"), QStringLiteral("LV_POS_VE"));
    else
        OpenBoundGrid(*m_grading, m_context,
                      QStringLiteral("select *  from T_LAUBENVER_PRSTAFFEL  where ID_VER=? and (ID_VE=?) and JAHR=? "
                                     "order by WERT_VON"),
                      params, QStringLiteral("T_LAUBENVER_PRSTAFFEL"), QStringLiteral("LV_PRSTAFFEL"));
}

void ClubInsurancePage::newInsurance()
{
    // Pending edits in the heads are written before a new insurance is added.
    if (!m_heads->CD().isOpen() || !m_heads->ApplyPendingUpdates())
        return;
    const int club = m_clubKey();
    int idVer = 0;
    // AddClubInsurance returns the new key; on failure runReported has already reported it and
    // nothing is shown.
    if (!UnitOfWork::runReported(
            m_context.mainDatabase(), [&](db::Transaction& t) { idVer = AddClubInsurance(t, club); },
            m_context.prompter()))
        return;
    m_editor->showNewInsurance(idVer);
}

void ClubInsurancePage::newConditions()
{
    m_editor->newConditions();
}

void ClubInsurancePage::editConditions()
{
    m_editor->editConditions();
}

void ClubInsurancePage::saveAsStandard()
{
    if (!m_context.prompter().confirm(QStringLiteral("Es werden alle Vorgaben der LV des aktuellen Vereins als "
                                                     "Standardvorgabe gespeichert\nBestehende Standardvorgaben werden "
                                                     "überschrieben\nWeiter?")))
        return;
    // Only the visible lower grid's pending edits are written before the standard is stored.
    TfrTabG* lower = m_detailed ? m_conditions : m_grading;
    if (lower->CD().isOpen() && !lower->ApplyPendingUpdates())
        return;
    const int club = m_clubKey();
    const bool detailed = m_detailed;
    UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            if (detailed)
                SaveDetailedStandard(t, club);
            else
                SaveGradingStandard(t, club);
        },
        m_context.prompter());
}

void ClubInsurancePage::loadStandard()
{
    const int idVer = m_editor->requireInsurance();
    // requireInsurance gives zero or less when there is no insurance to load into.
    if (idVer <= 0)
        return;
    if (!m_context.prompter().confirm(
            QStringLiteral("Es werden alle Daten der Tabelle mit den Standardvorgaben überschrieben.\nWeiter?")))
        return;
    // The lower grids are closed before their tables are overwritten and reopened afterwards,
    // whether the load succeeded or not.
    if (!closeLower())
        return;
    const int club = m_clubKey(), year = m_year();
    const bool detailed = m_detailed;
    UnitOfWork::runReported(
        m_context.mainDatabase(),
        [&](db::Transaction& t) {
            // The year is passed only to the grading load.
            if (detailed)
                LoadDetailedStandard(t, club, idVer);
            else
                LoadGradingStandard(t, club, idVer, year);
        },
        m_context.prompter());
    openLower();
}

} // namespace qel
