#pragma once

#include "members_plots/MemberQueries.h"
#include "members_plots/PlotGridData.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace qel {

namespace db { class Database; }
class AppContext;
class PlotProvider;
class TfParzMask;
class TfrTabG;

// What every grid of plots shares: how it opens on its select, how it finds its row again
// after the plot form, and the colours of the plot numbers.

// Opens the frame on the select (values bound; the query is asked again at every open), base
// table T_PARZ, the user's layout under `layoutKey`; the rows are read and written through a
// PlotProvider, which is returned (owned by the frame's dataset).
PlotProvider& OpenPlotGrid(TfrTabG& frame, std::function<ListQuery()> query, const QString& layoutKey,
                           const QString& user, db::Database& database);

// A user's first look at a plot grid: these columns first, in this order (the plot's number
// before the tenant's name), the rest as the select has them; the rows ordered by the first.
// Only for a user without a layout of his own for the grid.
void LeadWithColumns(TfrTabG& frame, const QStringList& leading);

// The rows' rules of a plot grid (`options` the host's) with the connection defaults of new
// plots from the settings; rows are written through the frame, a failed row is dropped the
// grid's way.
std::unique_ptr<PlotGridData> NewPlotGridData(AppContext& context, TfrTabG& frame, PlotGridData::Options options);
// Closes a plot grid as its page goes: pending changes are written, what the database refused
// is dropped with its journal lines.
void ClosePlotGrid(TfrTabG& frame, PlotGridData& data);

// After the plot form closed with OK: the changes written, the row read again (names joined
// from other tables may have changed), located, and the marks kept. False when the changes
// could not be written (the error was shown).
bool RefreshPlotRow(TfrTabG& frame, qint64 idPz);
// After statements that changed many rows: all rows read again, marks kept, the plot located.
bool RefreshPlotsKeeping(TfrTabG& frame, qint64 idPz);

// Paints the column GARTEN: `free` for a plot without tenant, `virtualPlot` for a virtual plot
// (virtual wins).
// The plot form on the plot `idPz` of the club `idVe` (the frame's current row), shown by
// `runner` (tests) or modally, and the way back: the list reads the plot again (its tenant's
// name, the parcel), or all plots when the form changed others too; a cancel drops what a save
// could not write. `shown` points at the form while it runs.
void EditPlotInForm(AppContext& context, TfrTabG& frame, PlotGridData& data, qint64 idPz, int idVe, QWidget* parent,
                    QPointer<TfParzMask>& shown, const std::function<int(TfParzMask& form)>& runner);

void PaintPlotNumbers(TfrTabG& frame, const QColor& free, const QColor& virtualPlot);

// The legend entry of a colour: a small swatch and its text.
QWidget* LegendEntry(const QColor& colour, const QString& text, QWidget* parent);

} // namespace qel
