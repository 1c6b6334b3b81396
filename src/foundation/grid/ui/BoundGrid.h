#pragma once

#include "foundation/sql/BoundSelect.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qel {

class AppContext;
class TfrTabG;

// Opens a grid frame on a select with bound values on the main database: `query` gives the
// select at every (re)opening, so a refresh follows filters and keys that changed since;
// `table` is the base table changes are written to (empty: the grid only shows), `layoutKey`
// the user's column layout. Columns of joined tables are read-only, and so are the columns
// named in `readOnlyColumns`.
void OpenBoundGrid(TfrTabG& frame, AppContext& context, std::function<BoundSelect()> query, const QString& table,
                   const QString& layoutKey, const QStringList& readOnlyColumns = {});
// The same for a select whose values stay as given at every (re)opening.
void OpenBoundGrid(TfrTabG& frame, AppContext& context, const QString& sql, const db::Params& params,
                   const QString& table, const QString& layoutKey, const QStringList& readOnlyColumns = {});

} // namespace qel
