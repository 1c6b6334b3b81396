#include "members_plots/ui/ClubPlotsPage.h"

#include "members_plots/ClubPlotPrints.h"
#include "members_plots/PlotCommands.h"
#include "members_plots/PlotGridData.h"
#include "members_plots/PlotMessages.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotQueries.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfParzMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Storage.h"
#include "reports/PlotLists.h"
#include "reports/TQELR.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString F_ID_PZ = QStringLiteral("ID_PZ");
const QColor FreeColour(172, 254, 122);
const QColor VirtualColour(128, 128, 255);

QString flag(TStorage& settings, const char* key)
{
    try {
        return settings.readBool(QStringLiteral("QEL"), QString::fromLatin1(key)) ? QStringLiteral("J") : QStringLiteral("N");
    } catch (const Error&) {
        return QStringLiteral("N");
    }
}

} // namespace

ClubPlotsPage::ClubPlotsPage(AppContext& context, int idVe, std::function<bool()> saveClub, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_idVe(idVe),
      m_saveClub(std::move(saveClub)),
      m_commands(std::make_unique<PlotCommands>(context))
{
    setObjectName(QStringLiteral("ClubPlotsPage"));
    buildUi();
    m_frame->setLayoutStore(&context.layouts());
    PlotGridData::Options options;
    options.club = [this] { return m_idVe; };
    options.wasser = flag(context.settings(), "WASSER_JA");
    options.elt = flag(context.settings(), "STROM_JA");
    m_data = std::make_unique<PlotGridData>(context.mainDatabase(), m_frame->CD(),
                                            [this] { return m_frame->ApplyPendingUpdates(); }, std::move(options),
                                            context.prompter());
    m_data->setDropRow([this] { CancelGridRow(*m_frame); });
}

ClubPlotsPage::~ClubPlotsPage()
{
    if (m_frame->CD().isOpen() && !m_frame->CloseDataset()) {
        m_data->dropUnwritten();
        m_frame->CloseDataset();
    }
    m_frame->setBeforeOpenHandler({});
    m_data.reset();
}

void ClubPlotsPage::buildUi()
{
    m_frame = new TfrTabG(this);
    m_frame->setObjectName(QStringLiteral("frTabParz"));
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
        if (m_frame->CD().isOpen())
            m_context.printRows(m_frame->CD(), QStringLiteral("PARZELLEN_LISTE_1VE"));
    })->setEnabled(canPrint);
    m_frame->AddPrintMenuItem(QStringLiteral("Parzellenliste getrennt nach Flurstück"), QString(), [this] {
        if (TQELR* reports = m_context.reports())
            runGuarded([&] { Print_Parzellen_nach_Flurstueck(*reports, m_idVe); }, m_context.prompter());
    })->setEnabled(canPrint);
    auto freePlots = [this](const QString& caption, std::function<void(TQELR&)> print) {
        m_frame->AddPrintMenuItem(caption, QString(), [this, print] {
            if (TQELR* reports = m_context.reports())
                runGuarded([&] { print(*reports); }, m_context.prompter());
        })->setEnabled(m_context.reports() != nullptr);
    };
    freePlots(QStringLiteral("Freie Parzellen (Detail)"), [](TQELR& r) { Print_FreieParzellen(r); });
    freePlots(QStringLiteral("Freie Parzellen"), [](TQELR& r) { Print_FreieParzellen_List(r, {}); });

    m_frame->takeNavigatorAction(QStringLiteral("insert"), this, [this] { NewPlot(); });
    m_frame->setEditedByForm([this] { frTabParzGridDblClick(); });
    PaintPlotNumbers(*m_frame, FreeColour, VirtualColour);
}

void ClubPlotsPage::enter()
{
    if (m_frame->CD().isOpen())
        return;
    runGuarded(
        [&] {
            if (!m_opened) {
                const QString key = QStringLiteral("VE_PARZ");
                const bool ownLayout = !m_context.layouts().read(m_context.state().CurrentUser, key).isEmpty();
                PlotProvider& provider = OpenPlotGrid(
                    *m_frame, [this] { return ClubPlotsQuery(m_idVe); }, key,
                    m_context.state().CurrentUser, m_context.mainDatabase());
                m_data->attach(provider);
                if (!ownLayout)
                    LeadWithColumns(*m_frame, {QStringLiteral("GARTEN"), QStringLiteral("ATT"), QStringLiteral("BEREICH"),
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

TfParzMask* ClubPlotsPage::mask() const
{
    return m_mask;
}

qint64 ClubPlotsPage::currentPlot() const
{
    const RecordSet& set = m_frame->CD();
    return set.isOpen() && set.currentId() != 0 ? set.value(F_ID_PZ).toInt64() : 0;
}

void ClubPlotsPage::NewPlot()
{
    if (m_mask || !m_frame->CD().isOpen() || !m_data->newPlot())
        return;
    frTabParzGridDblClick();
}

void ClubPlotsPage::frTabParzGridDblClick()
{
    RecordSet& set = m_frame->CD();
    if (!MayOpenRowForm(set, m_saveClub, !m_mask.isNull(), m_context.prompter()))
        return;
    const qint64 idPz = set.value(F_ID_PZ).toInt64();
    EditPlotInForm(m_context, *m_frame, *m_data, idPz, m_idVe, this, m_mask, m_runner);
}

void ClubPlotsPage::CreateManyClick()
{
    NewPlotDefaults defaults;
    defaults.idVe = m_idVe;
    defaults.wasser = m_data->options().wasser;
    defaults.elt = m_data->options().elt;
    const QList<qint64> keys = m_commands->createMany(defaults, false);
    if (m_frame->CD().isOpen())
        RefreshPlotsKeeping(*m_frame, keys.isEmpty() ? currentPlot() : keys.first());
}

void ClubPlotsPage::LastTenantChangeClick()
{
    if (m_commands->updateLastTenantChange(m_idVe) && m_frame->CD().isOpen())
        RefreshPlotsKeeping(*m_frame, currentPlot());
}

void ClubPlotsPage::ReadingOrderClick()
{
    if (m_commands->setReadingOrder(m_idVe) && m_frame->CD().isOpen())
        RefreshPlotsKeeping(*m_frame, currentPlot());
}

} // namespace qel
