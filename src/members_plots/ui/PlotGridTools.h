#pragma once

#include "members_plots/MemberQueries.h"
#include "members_plots/PlotGridData.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace qel {

class AppContext;
class PlotCommands;
class TfParzMask;
class TfrTabG;

// What the plot list and the club form's plot page do alike with their grid of plots: the
// rows' rules (PlotGridData, new plots with the connection defaults of the settings), the
// opening on the user's layout, the plot form on a row, the plot tools of the function menu and
// the free-plot prints.
class PlotGridTools {
public:
    // How the plot form is shown: modally in the program; tests drive it instead.
    using MaskRunner = std::function<int(TfParzMask& form)>;

    // `options.club`, `.journal` and `.checkClub` are the host's; the connection defaults are
    // read from the settings here.
    PlotGridTools(AppContext& context, TfrTabG& frame, PlotGridData::Options options);
    ~PlotGridTools();

    PlotGridData& data() const { return *m_data; }
    TfParzMask* mask() const { return m_mask; }
    void setMaskRunner(MaskRunner runner) { m_runner = std::move(runner); }
    // The plot of the current row (0: none, or the grid is closed).
    qint64 currentPlot() const;

    // Opens the grid on `query` with the user's layout `layoutKey`; a user without one sees the
    // columns `leading` first.
    void open(std::function<ListQuery()> query, const QString& layoutKey, const QStringList& leading);
    // The plot form on the plot `idPz` of the club `idVe`, and the way back.
    void edit(qint64 idPz, int idVe, QWidget* parent);

    // The plot tools; each reads the open grid again afterwards (also after a failure: it shows
    // what the database holds), keeping the current plot or going to the first new one.
    void createMany(int idVe);
    void updateLastTenantChange(int idVe);
    void setReadingOrder(int idVe);
    // Taken from the grid: the marked plots' new-meter sheet (`kind` W or E).
    PlotCommands& commands() const { return *m_commands; }

    // "Freie Parzellen (Detail)" and "Freie Parzellen" in the grid's print menu (off without the
    // report module).
    void addFreePlotPrints();

private:
    void refreshKeeping(qint64 idPz);

    AppContext& m_context;
    TfrTabG& m_frame;
    std::unique_ptr<PlotGridData> m_data;
    std::unique_ptr<PlotCommands> m_commands;
    MaskRunner m_runner;
    QPointer<TfParzMask> m_mask;
};

} // namespace qel
