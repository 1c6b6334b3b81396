/*
 * Builds the club form's plot page: a TfrTabG grid above a two-colour legend, with a tools menu on
 * host button 1 and the club's plot lists in the print menu. PlotGridTools owns the grid's data,
 * the plot form and the bulk tools, and the page mostly forwards to it with m_idVe. enter() opens
 * the grid the first time with the layout and column list and later only reopens the dataset.
 * leave() and the destructor close it. New plots and double clicks both go through the club-row
 * save check before PlotGridTools edits the current plot.
 */
#include "members_plots/ui/ClubPlotsPage.h"

#include "members_plots/ClubPlotPrints.h"
#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/PlotGridTools.h"
#include "members_plots/ui/TfParzMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// The same two colours paint the plot numbers in the grid and the legend swatches below it.
const QColor FreeColour(172, 254, 122);
const QColor VirtualColour(128, 128, 255);

} // namespace

ClubPlotsPage::ClubPlotsPage(AppContext& context, int idVe, std::function<bool()> saveClub, QWidget* parent)
    : QWidget(parent), m_context(context), m_idVe(idVe), m_saveClub(std::move(saveClub))
{
    setObjectName(QStringLiteral("ClubPlotsPage"));
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTabParz"));
    m_frame->setLayoutStore(&context.layouts());
    PlotGridData::Options options;
    // The club is read through a lambda, so the grid data always queries the page's current m_idVe
    // rather than a copy.
    options.club = [this] { return m_idVe; };
    m_plots = std::make_unique<PlotGridTools>(context, *m_frame, std::move(options));
    buildUi();
}

ClubPlotsPage::~ClubPlotsPage()
{
    // Closing goes through the plot grid data as well as the frame, not only through CloseDataset
    // as in leave().
    ClosePlotGrid(*m_frame, m_plots->data());
}

void ClubPlotsPage::buildUi()
{
    auto* legend = new QWidget(this);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->addWidget(LegendEntry(FreeColour, QStringLiteral("Freie Parzellen"), legend));
    legendLayout->addWidget(LegendEntry(VirtualColour, QStringLiteral("Virtuelle Parzellen"), legend));
    legendLayout->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 1);
    layout->addWidget(legend);

    auto* tools = new QMenu(this);
    QAction* many = tools->addAction(QStringLiteral("Automatische Anlage von n Parzellen"));
    many->setToolTip(QStringLiteral("Dient zur Erstbefüllung von leeren Parzellentabellen"));
    connect(many, &QAction::triggered, this, &ClubPlotsPage::CreateManyClick);
    connect(tools->addAction(QStringLiteral("Letzten Pächterwechsel bei allen Parzellen aktualisieren")), &QAction::triggered,
            this, &ClubPlotsPage::LastTenantChangeClick);
    QAction* order = tools->addAction(QStringLiteral("Reihenfolge Z-Ablesungen entspr. Gartennr. "));
    order->setToolTip(QStringLiteral("Reihenfolge der Z-Ablesungen auf die Gartennr."));
    connect(order, &QAction::triggered, this, &ClubPlotsPage::ReadingOrderClick);
    tools->setToolTipsVisible(true);
    m_frame->setupUB(1, QStringLiteral("Parzellen-Tools"), QStringLiteral("Parzellen-Tools"), {}, tools);

    // The club's plot lists, after the grid's own print entries.
    const bool canPrint = m_context.reports() != nullptr;
    m_frame->AddPrintMenuItem(QStringLiteral("Parzellenliste (wie Tabelle)"), QString(), [this] {
        // The table-shaped list prints the grid's own rows, so it needs the dataset to be open.
        if (m_frame->CD().isOpen())
            m_context.printRows(m_frame->CD(), QStringLiteral("PARZELLEN_LISTE_1VE"));
    })->setEnabled(canPrint);
    m_frame->AddPrintMenuItem(QStringLiteral("Parzellenliste getrennt nach Flurstück"), QString(), [this] {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { Print_Parzellen_nach_Flurstueck(*reports, m_idVe); }, m_context.prompter());
    })->setEnabled(canPrint);
    m_plots->addFreePlotPrints();

    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewPlot(); });
    m_frame->setEditedByForm([this] { frTabParzGridDblClick(); });
    PaintPlotNumbers(*m_frame, FreeColour, VirtualColour);
}

void ClubPlotsPage::enter()
{
    // Entering again while the grid is still open does nothing, which keeps its current rows and
    // position.
    if (m_frame->CD().isOpen())
        return;
    runGuarded(
        [&] {
            // Only the first entry sets up the query, layout "VE_PARZ" and the columns. Every
            // later entry reopens the already configured dataset.
            if (!m_opened) {
                m_plots->open([this] { return ClubPlotsQuery(m_idVe); }, QStringLiteral("VE_PARZ"),
                              {QStringLiteral("GARTEN"), QStringLiteral("ATT"), QStringLiteral("BEREICH"),
                               QStringLiteral("NAME"), QStringLiteral("VORNAME"), QStringLiteral("MNR"),
                               QStringLiteral("FLAECHE")});
                m_opened = true;
            } else {
                m_frame->CD().open();
            }
        },
        m_context.prompter());
}

bool ClubPlotsPage::leave()
{
    return m_frame->CloseDataset();
}

PlotGridData* ClubPlotsPage::data() const
{
    return &m_plots->data();
}

TfParzMask* ClubPlotsPage::mask() const
{
    return m_plots->mask();
}

void ClubPlotsPage::setMaskRunner(MaskRunner runner)
{
    m_plots->setMaskRunner(std::move(runner));
}

void ClubPlotsPage::NewPlot()
{
    // Nothing happens while a plot form is open, while the grid is closed, or when the data
    // refuses to add a plot. Otherwise the new row gets the same form as a double click.
    if (mask() || !m_frame->CD().isOpen() || !m_plots->data().newPlot())
        return;
    frTabParzGridDblClick();
}

void ClubPlotsPage::frTabParzGridDblClick()
{
    RecordSet& set = m_frame->CD();
    // The club row is saved first, and an open form or a failed save stops here.
    if (!MayOpenRowForm(set, m_saveClub, mask() != nullptr, m_context.prompter()))
        return;
    m_plots->edit(m_plots->currentPlot(), m_idVe, this);
}

void ClubPlotsPage::CreateManyClick()
{
    m_plots->createMany(m_idVe);
}

void ClubPlotsPage::LastTenantChangeClick()
{
    m_plots->updateLastTenantChange(m_idVe);
}

void ClubPlotsPage::ReadingOrderClick()
{
    m_plots->setReadingOrder(m_idVe);
}

} // namespace qel
