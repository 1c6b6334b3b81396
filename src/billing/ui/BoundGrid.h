#pragma once

#include "billing/InvoiceListQuery.h"

#include <QString>

#include <functional>

namespace qel {

class AppContext;
class TfrTabG;

// Opens a grid frame on a select whose values are bound: the query is asked again before
// every (re)opening, so filters and keys that changed since are used. `table` is the base
// table changes are written to (empty: view only).
void openBoundGrid(TfrTabG& frame, AppContext& context, std::function<InvoiceListQuery()> query, const QString& table,
                   const QString& layoutKey);

} // namespace qel
