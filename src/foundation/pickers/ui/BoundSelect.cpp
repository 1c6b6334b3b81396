#include "foundation/pickers/ui/BoundSelect.h"

#include "foundation/dataset/ClientDataSet.h"
#include "foundation/grid/ui/TfrTabG.h"

namespace qel {

void OpenIBBound(TfrTabG& frame, const QString& sql, const db::Params& params, const QString& table,
                 const QString& module, const QString& user, db::Database& database)
{
    // The frame's own before-open step sets the select without values; this one keeps them.
    frame.setBeforeOpenHandler([params](TfrTabG& f) {
        if (f.DBTyp() != TfrTabG::TDBTyp::tpIBx)
            return;
        if (auto* provider = dynamic_cast<SqlProvider*>(f.CD().provider()))
            provider->setSql(f.SQLCmd(), params);
    });
    frame.OpenIB(sql, table, module, user, database);
}

} // namespace qel
