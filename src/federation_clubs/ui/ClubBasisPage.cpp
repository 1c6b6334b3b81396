/*
 * The page shows the T_VE_ABR_BASIS rows of one year in a grid: for one club, or for every club
 * when no club key function was given. enter opens the grid from ClubBasisQuery or
 * AllClubsBasisQuery, and leave closes it. NewBasis adds a row through AddClubBasis in its own
 * transaction, then refreshes the grid and finds the club. In the all-clubs view the club is
 * chosen first through pickClub, which defaults to choose: a picker over the clubs without a row
 * of the year.
 */
#include "federation_clubs/ui/ClubBasisPage.h"

#include "billing/ClubChargeBasis.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/TDM_QEL_SEL.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_VE = QStringLiteral("ID_VE");

// The counts, prices and totals of a club's basis.
constexpr const char* kValueColumns[] = {
    "ANZAKTIV", "VB_BEITRAG_AKTIV", "AKTIV_GESAMT", "ANZPASSIV", "VB_BEITRAG_PASSIV", "PASSIV_GESAMT", "ANZEHRE",
    "VB_BEITRAG_EHRE", "EHRE_GESAMT", "ANZ_MG_UNFALL", "PREIS_MG_UNFALL", "UNFALL_MG_GESAMT", "ANZ_VE_KOLLUNFALL",
    "PREIS_VE_KOLLUNFALL", "ANZ_MG_HAFTPFLICHT", "PREIS_MG_HAFTPFLICHT", "HAFTPFLICHT_MG_GESAMT", "ANZ_VE_HAFTPFLICHT",
    "PREIS_VE_HAFTPFLICHT", "ANZ_VE_RECHTSSCHUTZ", "PREIS_VE_RECHTSSCHUTZ", "PREIS_PARZ_RECHTSSCHUTZ", "ANZ_LAUBENVERS",
    "BEITRAG_GRUND_LV", "GES_GRUND_LV", "ANZ_HV_GEB_LV", "BEITRAG_HV_GEB_LV", "GES_HV_GEB_LV", "ANZ_HV_INVENTAR_LV",
    "BEITRAG_HV_INVENTAR_LV", "GES_HV_INVENTAR_LV", "ANZ_GLAS_LV", "BEITRAG_GLAS_LV", "GES_GLAS_LV", "ANZ_GEWHAUS_LV",
    "BEITRAG_GEWHAUS_LV", "GES_GEWHAUS_LV", "GSA_GESAMT", "GSB_GESAMT", "ANZ_ZEITUNGEN", "PREIS_ZEITUNG",
    "ZEITUNG_GESAMT", "OP_VORJAHR",
};

} // namespace

ClubBasisPage::ClubBasisPage(AppContext& context, std::function<int()> clubKey, std::function<int()> year,
                             QWidget* parent)
    : QWidget(parent), m_context(context), m_clubKey(std::move(clubKey)), m_year(std::move(year))
{
    setObjectName(allClubs() ? QStringLiteral("TabAbrBasisVereine") : QStringLiteral("TabAbrBasis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(
        allClubs() ? QStringLiteral("Abrechnungsgrundlagen der Vereine im Jahr. Vereine ohne Abrechnungsgrundlage werden bei "
                                    "„Solldaten für Verein ermitteln“ übergangen.")
                   : QStringLiteral("Abrechnungsgrundlage des Vereins im Jahr. Ohne sie wird der Verein bei „Solldaten für "
                                    "Verein ermitteln“ übergangen."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_grid = new TfrTabG(this);
    m_grid->setObjectName(QStringLiteral("frTabAbrBasis"));
    layout->addWidget(m_grid, 1);
    // Counts and prices keep four decimals; the grid shows what is stored.
    for (const char* column : kValueColumns)
        m_grid->setFieldFormat(QString::fromLatin1(column), QStringLiteral(",0.00##"));
    // The navigator's insert runs NewBasis, so rows are only added through AddClubBasis.
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewBasis(); });
    // This is only the default; a caller may replace pickClub.
    pickClub = [this](int forYear) { return choose(forYear); };
}

void ClubBasisPage::enter()
{
    // The key functions are copied into the query lambdas and called there, so every reopen or
    // refresh reads the club and year as they are at that moment.
    const auto club = m_clubKey;
    const auto year = m_year;
    // runGuarded shows a failing open through the prompter.
    runGuarded(
        [&] {
            // The keys are no input: a row belongs to its club and year.
            if (allClubs())
                OpenBoundGrid(*m_grid, m_context, [year] { return AllClubsBasisQuery(year()); },
                              QStringLiteral("T_VE_ABR_BASIS"), QStringLiteral("ABR_BASIS_VB"),
                              {F_ID_VE, QStringLiteral("JAHR")});
            else
                OpenBoundGrid(*m_grid, m_context, [club, year] { return ClubBasisQuery(club(), year()); },
                              QStringLiteral("T_VE_ABR_BASIS"), QStringLiteral("ABR_BASIS_VE"),
                              {F_ID_VE, QStringLiteral("JAHR")});
        },
        m_context.prompter());
}

bool ClubBasisPage::leave()
{
    return m_grid->CloseDataset();
}

int ClubBasisPage::choose(int year)
{
    TDM_QEL_SEL* pickers = m_context.pickers();
    // Without a picker module, the answer is 0, the same as a cancel.
    if (!pickers)
        return 0;
    const BoundSelect clubs = ClubsWithoutBasisQuery(year);
    // Anything but Chosen, or an empty selection, gives 0. Otherwise the answer is the first
    // column (ID_VE, first in the field list) of the first selected row.
    if (pickers->PickRows(QStringLiteral("VEREINE"), QStringLiteral("SFRM_ABR_BASIS_VE"), clubs.sql,
                          QStringLiteral("ID_VE;VNR;VEREIN"), clubs.params)
            != TDM_QEL_SEL::Chosen
        || pickers->selection().empty())
        return 0;
    return pickers->selection().front().at(0).toInt();
}

void ClubBasisPage::NewBasis()
{
    RecordSet& set = m_grid->CD();
    // Pending edits are written first; a closed grid or a failed write stops here.
    if (!set.isOpen() || !m_grid->ApplyPendingUpdates())
        return;
    const int year = m_year();
    int club = 0;
    if (allClubs()) {
        // An empty pickClub, a cancel or a non-positive key adds nothing.
        club = pickClub ? pickClub(year) : 0;
        if (club <= 0)
            return;
    } else {
        club = m_clubKey();
    }
    // AddClubBasis runs in its own reported transaction. On failure the message is shown and the
    // grid is not refreshed.
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) { AddClubBasis(t, club, year); },
                                 m_context.prompter()))
        return;
    // After a successful refresh, the cursor goes to the added row by its club.
    if (m_grid->Refresh())
        set.locate(F_ID_VE, club);
}

} // namespace qel
