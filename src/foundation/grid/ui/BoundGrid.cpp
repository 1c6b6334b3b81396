/*
 * Connects a TfrTabG frame to a select with bound values. Before each opening, the frame's
 * SqlProvider gets the SQL and parameters that query returns now. After each opening, fields of
 * other tables and the named columns are marked read-only. The fixed-values overload wraps its SQL
 * and parameters in such a query.
 */
#include "foundation/grid/ui/BoundGrid.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/GridLayoutStore.h"
#include "foundation/grid/ui/TfrTabG.h"

namespace qel {

void OpenBoundGrid(TfrTabG& frame, AppContext& context, std::function<BoundSelect()> query, const QString& table,
                   const QString& layoutKey, const QStringList& readOnlyColumns)
{
    frame.setLayoutStore(&context.layouts());
    // query is captured by value and called at every opening. Only an SqlProvider receives the
    // select.
    frame.setBeforeOpenHandler([query](TfrTabG& f) {
        f.CDBeforeOpen();
        if (auto* provider = dynamic_cast<SqlProvider*>(f.CD().provider())) {
            const BoundSelect q = query();
            f.setSQLCmd(q.sql);
            provider->setSql(q.sql, q.params);
        }
    });
    frame.setAfterOpenHandler([table, readOnlyColumns](TfrTabG& f) {
        f.CDAfterOpen();
        // A joined column that shares its name with one of the base table is not written either.
        RecordSet& set = f.CD();
        for (int i = 0; i < set.fieldCount(); ++i) {
            FieldDef def = set.field(i);
            // A field with an empty originTable counts as belonging to the base table; the
            // comparison ignores case.
            const bool joined = !def.originTable.isEmpty() && def.originTable.compare(table, Qt::CaseInsensitive) != 0;
            if (!def.readOnly && (joined || readOnlyColumns.contains(def.name, Qt::CaseInsensitive))) {
                def.readOnly = true;
                set.setField(i, def);
            }
        }
    });
    // query() is called here as well, for the SQL that OpenIB receives.
    frame.OpenIB(query().sql, table, layoutKey, context.state().CurrentUser, context.mainDatabase());
}

void OpenBoundGrid(TfrTabG& frame, AppContext& context, const QString& sql, const db::Params& params,
                   const QString& table, const QString& layoutKey, const QStringList& readOnlyColumns)
{
    OpenBoundGrid(
        frame, context, [sql, params] { return BoundSelect{sql, params}; }, table, layoutKey, readOnlyColumns);
}

} // namespace qel
