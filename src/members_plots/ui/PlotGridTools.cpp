/*
 * Bundles the plot-grid helpers for a host page: the frame, the row rules (PlotGridData) and the
 * plot commands. open has to run before edit and the commands, because it attaches the data to the
 * PlotProvider that the open creates. Commands that change many plots reread all rows and keep the
 * marks and a located plot. The destructor removes the before-open handler and the provider's
 * journal before it releases the data.
 */
#include "members_plots/ui/PlotGridTools.h"

#include "members_plots/PlotCommands.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/ui/PlotGridSupport.h"
#include "members_plots/ui/TfParzMask.h"

#include "reports/PlotLists.h"
#include "reports/TQELR.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"

#include <QAction>

namespace qel {

PlotGridTools::PlotGridTools(AppContext& context, TfrTabG& frame, PlotGridData::Options options)
    : m_context(context), m_frame(frame), m_commands(std::make_unique<PlotCommands>(context))
{
    m_data = NewPlotGridData(context, frame, std::move(options));
}

PlotGridTools::~PlotGridTools()
{
    // Cleared first, so that a later open of the frame no longer runs this grid's select; the
    // provider is left without a journal before the data goes.
    m_frame.setBeforeOpenHandler({});
    if (auto* provider = dynamic_cast<PlotProvider*>(m_frame.CD().provider()))
        provider->setJournal(nullptr);
    m_data.reset();
}

qint64 PlotGridTools::currentPlot() const
{
    return CurrentKey(m_frame.CD(), QStringLiteral("ID_PZ"));
}

void PlotGridTools::open(std::function<ListQuery()> query, const QString& layoutKey, const QStringList& leading)
{
    const QString& user = m_context.state().CurrentUser;
    // Checked before the open, so that LeadWithColumns applies only to a user with no saved layout
    // for this key.
    const bool ownLayout = !m_context.layouts().read(user, layoutKey).isEmpty();
    PlotProvider& provider = OpenPlotGrid(m_frame, std::move(query), layoutKey, user, m_context.mainDatabase());
    m_data->attach(provider);
    if (!ownLayout)
        LeadWithColumns(m_frame, leading);
}

void PlotGridTools::edit(qint64 idPz, int idVe, QWidget* parent)
{
    EditPlotInForm(m_context, m_frame, *m_data, idPz, idVe, parent, m_mask, m_runner);
}

void PlotGridTools::createMany(int idVe)
{
    NewPlotDefaults defaults;
    defaults.idVe = idVe;
    defaults.wasser = m_data->options().wasser;
    defaults.elt = m_data->options().elt;
    // New plots get the club and the connection defaults. The first new key is located, or the
    // current plot is kept when none was created.
    const QList<qint64> keys = m_commands->createMany(defaults, m_data->options().journal);
    refreshKeeping(keys.isEmpty() ? currentPlot() : keys.first());
}

void PlotGridTools::updateLastTenantChange(int idVe)
{
    // Rows are reread only when the command reports a change.
    if (m_commands->updateLastTenantChange(idVe))
        refreshKeeping(currentPlot());
}

void PlotGridTools::setReadingOrder(int idVe)
{
    if (m_commands->setReadingOrder(idVe))
        refreshKeeping(currentPlot());
}

void PlotGridTools::refreshKeeping(qint64 idPz)
{
    // A closed set is not reopened here.
    if (m_frame.CD().isOpen())
        RefreshPlotsKeeping(m_frame, idPz);
}

void PlotGridTools::addFreePlotPrints()
{
    const auto print = [this](const QString& caption, std::function<void(TQELR&)> list) {
        m_frame.AddPrintMenuItem(caption, QString(), [this, list] {
            if (TQELR* reports = m_context.reports())
                runGuarded([&] { list(*reports); }, m_context.prompter());
        })->setEnabled(m_context.reports() != nullptr);
    };
    print(QStringLiteral("Freie Parzellen (Detail)"), [](TQELR& r) { Print_FreieParzellen(r); });
    print(QStringLiteral("Freie Parzellen"), [](TQELR& r) { Print_FreieParzellen_List(r, {}); });
}

} // namespace qel
