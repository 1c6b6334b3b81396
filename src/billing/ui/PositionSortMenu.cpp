/*
 * Adds the position-sort entries to an invoice grid's menu. Each sort entry first applies the
 * grid's pending edits, then runs one of three commands. The commands collect invoice ids (the
 * current row, the marked rows, or every listed row with STATUS "E") and sort them through
 * PositionTemplates::sortInvoice in one transaction, after which afterSort is called. The last
 * entry opens the template window.
 */
#include "billing/ui/PositionSortMenu.h"

#include "billing/PositionTemplates.h"
#include "billing/ui/TfReposVorgabe.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QAction>
#include <QMenu>

namespace qel {

namespace {

const QString F_ID_RE = QStringLiteral("ID_RE");
const QString OnlyUnprinted = QStringLiteral("Sortierung geht nur für nicht gedruckte Rechnungen (ohne Druckdatum)");

// Sorts the invoices in one transaction; false after the message of a failure.
bool sortInvoices(AppContext& context, InvoiceLevel level, const QList<qint64>& ids)
{
    WaitCursor wait;
    // All ids share one transaction, so a failure partway leaves none of them sorted.
    const bool done = UnitOfWork::runReported(context.mainDatabase(), [&](db::Transaction& t) {
        for (int i = 0; i < ids.size(); ++i) {
            PositionTemplates::sortInvoice(t, level, ids.at(i));
            // Progress is updated every 200 invoices. Example: 450 ids update it at 0, 200 and
            // 400.
            if (i % 200 == 0)
                context.setPercent(i, ids.size());
        }
    }, context.prompter());
    context.setPercent(0, 0);
    return done;
}

void sortCurrent(AppContext& context, InvoiceLevel level, TfrTabG& grid)
{
    RecordSet& set = grid.CD();
    // A closed or empty grid does nothing and shows no message.
    if (!set.isOpen() || set.rowCount() == 0)
        return;
    if (set.value(QStringLiteral("DRUCKDATUM")).toDate().isValid()) {
        // The printed order stays what the recipient holds.
        context.prompter().error(QStringLiteral("Rechnung schon gedruckt (Druckdatum)"));
        return;
    }
    sortInvoices(context, level, {set.value(F_ID_RE).toInt64()});
}

void sortMarked(AppContext& context, InvoiceLevel level, TfrTabG& grid)
{
    const QList<qint64> ids = grid.markedKeys(F_ID_RE);
    if (ids.isEmpty()) {
        context.prompter().warning(QStringLiteral("Nichts ausgewählt!"));
        return;
    }
    // The notice is shown before every marked sort. The ids are passed on as marked.
    context.prompter().warning(OnlyUnprinted);
    sortInvoices(context, level, ids);
}

void sortAllDrafts(AppContext& context, InvoiceLevel level, TfrTabG& grid)
{
    RecordSet& set = grid.CD();
    if (!set.isOpen())
        return;
    QList<qint64> ids;
    const int key = set.fieldIndex(F_ID_RE);
    const int status = set.fieldIndex(QStringLiteral("STATUS"));
    // Only rows whose trimmed STATUS is exactly "E" are taken.
    for (int row = 0; row < set.rowCount(); ++row)
        if (set.value(row, status).toString().trimmed() == QLatin1String("E"))
            ids << set.value(row, key).toInt64();
    if (ids.isEmpty())
        return;
    context.prompter().warning(OnlyUnprinted);
    sortInvoices(context, level, ids);
}

} // namespace

void addPositionSortEntries(QMenu& menu, AppContext& context, InvoiceLevel level, TfrTabG& grid, QWidget* parent,
                            std::function<void()> afterSort, QList<QAction*>& actions)
{
    const auto entry = [&](const QString& caption, std::function<void()> handler) {
        QAction* action = menu.addAction(caption);
        // The handler is moved into the connection, and the menu is the context object, so the
        // connection goes away with the menu.
        QObject::connect(action, &QAction::triggered, &menu, [handler = std::move(handler)] { handler(); });
        actions << action;
    };
    const auto sorting = [&context, level, &grid, afterSort](void (*command)(AppContext&, InvoiceLevel, TfrTabG&)) {
        return [&context, level, &grid, afterSort, command] {
            // When the pending edits cannot be applied, neither the sort nor afterSort runs.
            if (!grid.ApplyPendingUpdates())
                return;
            command(context, level, grid);
            // afterSort runs after every command that was started, including one that found
            // nothing to sort or failed, because the command returns nothing.
            if (afterSort)
                afterSort();
        };
    };
    entry(QStringLiteral("aktuelle &Einzelrechnung nach Vorlage sortieren"), sorting(&sortCurrent));
    entry(QStringLiteral("&markierte (nicht gedruckte) Rechnungen nach Vorlage sortieren"), sorting(&sortMarked));
    entry(QStringLiteral("&alle (nicht gedruckten) Rechnungen nach Vorlage sortieren"), sorting(&sortAllDrafts));
    entry(QStringLiteral("Sortiervorlage &verwalten"), [&context, parent] { openPositionTemplates(context, parent); });
}

} // namespace qel
