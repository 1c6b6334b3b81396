/*
 * Shared set-up for the plot grids: opening a frame on its plot select with a PlotProvider,
 * putting leading columns first, building the row rules with connection defaults, closing,
 * rereading after the plot form, and colouring the plot numbers. OpenPlotGrid installs a
 * before-open handler that calls the query again at each open, so every later Refresh follows the
 * host's current select. The frame's first open, before the PlotProvider is set, only describes
 * the select; the PlotProvider then reads the rows. RefreshPlotRow and RefreshPlotsKeeping both
 * reopen the whole set and restore the marks and the position by ID_PZ.
 */
#include "members_plots/ui/PlotGridSupport.h"

#include "members_plots/PlotGridData.h"
#include "members_plots/PlotProvider.h"
#include "members_plots/PlotRules.h"
#include "members_plots/ui/MemberUiSupport.h"
#include "members_plots/ui/TfParzMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/settings/Storage.h"

#include <QHBoxLayout>
#include <QLabel>

namespace qel {

namespace {

const QString F_ID_PZ = QStringLiteral("ID_PZ");

// The frame's first open reads no rows: the select is only described (its fields and the base
// table); the plot provider then reads the rows.
QString withoutRows(const QString& sql)
{
    // For example, "select a.X from T" becomes "select first 0 a.X from T". Only the first "select
    // " is changed (matched regardless of case), and 7 is its length; text without a select is
    // returned unchanged.
    QString text = sql;
    const qsizetype at = text.indexOf(QLatin1String("select "), 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.insert(at + 7, QStringLiteral("first 0 "));
    return text;
}

bool reopenKeeping(TfrTabG& frame, qint64 idPz)
{
    RecordSet& set = frame.CD();
    // Marks are collected by key before the reopen, because Refresh loses them; keys whose rows
    // are gone afterwards are skipped.
    const QList<qint64> marks = frame.markedKeys(F_ID_PZ);
    if (!frame.Refresh())
        return false;
    for (qint64 key : marks)
        if (set.locate(F_ID_PZ, key))
            set.setMarked(set.currentId(), true);
    // An idPz of 0 or less leaves the position wherever Refresh put it.
    if (idPz > 0)
        set.locate(F_ID_PZ, idPz);
    return true;
}

// "J" or "N" of a connection setting; one the program has not registered counts as off.
QString connectionDefault(TStorage& settings, const char* key)
{
    try {
        // The setting is read from the section "QEL"; an Error from readBool counts as "N".
        return settings.readBool(QStringLiteral("QEL"), QString::fromLatin1(key)) ? QStringLiteral("J")
                                                                                 : QStringLiteral("N");
    } catch (const Error&) {
        return QStringLiteral("N");
    }
}

} // namespace

std::unique_ptr<PlotGridData> NewPlotGridData(AppContext& context, TfrTabG& frame, PlotGridData::Options options)
{
    // The host's wasser and elt options are replaced by the settings' values.
    options.wasser = connectionDefault(context.settings(), "WASSER_JA");
    options.elt = connectionDefault(context.settings(), "STROM_JA");
    auto data = std::make_unique<PlotGridData>(context.mainDatabase(), frame.CD(),
                                               [&frame] { return frame.ApplyPendingUpdates(); }, std::move(options),
                                               context.prompter());
    // A row the database refused is cancelled in the grid.
    data->setDropRow([&frame] { CancelGridRow(frame); });
    return data;
}

void ClosePlotGrid(TfrTabG& frame, PlotGridData& data)
{
    // When the close fails because changes could not be written, the unwritten changes are dropped
    // through the data and the close is tried again.
    if (frame.CD().isOpen() && !frame.CloseDataset()) {
        data.dropUnwritten();
        frame.CloseDataset();
    }
}

PlotProvider& OpenPlotGrid(TfrTabG& frame, std::function<ListQuery()> query, const QString& layoutKey,
                           const QString& user, db::Database& database)
{
    frame.setBeforeOpenHandler([query](TfrTabG& f) {
        f.CDBeforeOpen();
        // Only an SQL provider gets the select. A PlotProvider gets the full select; any other SQL
        // provider (the frame's own, at the first open) gets the row-less one.
        auto* provider = dynamic_cast<SqlProvider*>(f.CD().provider());
        if (!provider)
            return;
        const ListQuery q = query();
        provider->setSql(dynamic_cast<PlotProvider*>(provider) ? q.sql : withoutRows(q.sql), q.params);
    });
    // The query is also called here, so the frame can learn the fields and the base table.
    frame.OpenIB(query().sql, QStringLiteral("T_PARZ"), layoutKey, user, database);
    auto provider = std::make_unique<PlotProvider>(database);
    PlotProvider& plots = *provider;
    // The dataset takes ownership of the provider; the returned reference stays valid while the
    // dataset keeps it.
    frame.CD().setProvider(std::move(provider));
    frame.Refresh();
    return plots;
}

void LeadWithColumns(TfrTabG& frame, const QStringList& leading)
{
    std::vector<GridColumnDef> columns = frame.currentColumns();
    std::vector<GridColumnDef> ordered;
    // For example, leading {"GARTEN","NAME"} with columns NAME, ID_PZ, GARTEN gives GARTEN, NAME,
    // ID_PZ. Names match regardless of case, and a leading name with no column is skipped.
    for (const QString& field : leading)
        for (const GridColumnDef& column : columns)
            if (column.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                ordered.push_back(column);
    for (const GridColumnDef& column : columns)
        if (!leading.contains(column.fieldName, Qt::CaseInsensitive))
            ordered.push_back(column);
    frame.applyColumns(ordered);
    // The rows are ordered by clicking the title of the first leading column, when that column
    // exists.
    const int first = leading.isEmpty() ? -1 : frame.ColumnByName(leading.first());
    if (first >= 0)
        frame.GridTitleClick(first, false);
}

bool RefreshPlotRow(TfrTabG& frame, qint64 idPz)
{
    // When writing fails, nothing is reopened, so the edited row keeps its input.
    if (!frame.ApplyPendingUpdates())
        return false;
    return reopenKeeping(frame, idPz);
}

bool RefreshPlotsKeeping(TfrTabG& frame, qint64 idPz)
{
    return reopenKeeping(frame, idPz);
}

void EditPlotInForm(AppContext& context, TfrTabG& frame, PlotGridData& data, qint64 idPz, int idVe, QWidget* parent,
                    QPointer<TfParzMask>& shown, const std::function<int(TfParzMask& form)>& runner)
{
    int result = QDialog::Rejected;
    bool otherPlots = false;
    {
        TfParzMask form(context, frame, idPz, idVe, parent);
        // `shown` is cleared before the block ends, so it never points at the destroyed form.
        shown = &form;
        form.FormActivate();
        // Tests pass a runner; otherwise the form runs modally.
        result = runner ? runner(form) : form.exec();
        // Read while the form still exists; it selects which reread runs below.
        otherPlots = form.otherPlotsChanged();
        shown = nullptr;
    }
    FormReturnSteps steps;
    steps.reread = [&frame, idPz](bool others) {
        // Rereading all plots writes no pending changes first, whereas RefreshPlotRow writes them
        // and skips the reopen when writing fails.
        others ? RefreshPlotsKeeping(frame, idPz) : RefreshPlotRow(frame, idPz);
    };
    steps.dropUnwritten = [&data] { data.dropUnwritten(); };
    FinishFormReturn(frame, context.prompter(), F_ID_PZ, idPz, result == QDialog::Accepted, otherPlots, steps);
}

void PaintPlotNumbers(TfrTabG& frame, const QColor& free, const QColor& virtualPlot)
{
    frame.setCellParamsHandler([&frame, free, virtualPlot](const CellContext& cell, CellColors& colors) {
        // Only the GARTEN column is coloured; every other cell keeps the colours it already had.
        if (cell.fieldName.compare(QLatin1String("GARTEN"), Qt::CaseInsensitive) != 0)
            return;
        const RecordSet& set = frame.CD();
        // The field indexes are looked up for each cell. A missing KL or ID_MG column skips that
        // test, and the virtual test runs first, so it wins.
        const int kl = set.fieldIndex(QStringLiteral("KL"));
        const int mg = set.fieldIndex(QStringLiteral("ID_MG"));
        if (kl >= 0 && IsVirtualPlot(set.value(cell.row, kl)))
            colors.background = virtualPlot;
        else if (mg >= 0 && IsFreeTenant(set.value(cell.row, mg)))
            colors.background = free;
    });
}

QWidget* LegendEntry(const QColor& colour, const QString& text, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QLabel(entry);
    // A fixed 24×14 swatch with a gray border, filled with colour.name(), for example "#ff0000".
    swatch->setFixedSize(24, 14);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
    layout->addWidget(swatch);
    layout->addWidget(new QLabel(text, entry));
    return entry;
}

} // namespace qel
