/*
 * Opens an invoice-list grid whose select takes bound values. The before-open handler keeps the
 * query function and calls it again at every opening, after the frame's own before-open step, to
 * set the provider's SQL and values; the first open uses the query's SQL text.
 */
#include "billing/ui/BoundGrid.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"

namespace qel {

void openBoundGrid(TfrTabG& frame, AppContext& context, std::function<InvoiceListQuery()> query, const QString& table,
                   const QString& layoutKey)
{
    frame.setLayoutStore(&context.layouts());
    frame.setBeforeOpenHandler([query](TfrTabG& f) {
        f.CDBeforeOpen();
        if (auto* provider = dynamic_cast<SqlProvider*>(f.CD().provider())) {
            const InvoiceListQuery q = query();
            f.setSQLCmd(q.sql);
            provider->setSql(q.sql, q.params);
        }
    });
    frame.OpenIB(query().sql, table, layoutKey, context.state().CurrentUser, context.mainDatabase());
}

} // namespace qel
