#pragma once

#include "billing/InvoiceLevel.h"

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace qel {

class AppContext;
class TfrTabG;

// The sort menu of an invoice grid (the invoice list, the member form's invoice page): the
// current, the marked or every listed draft invoice ordered by the position template, and the
// template window. A printed invoice keeps the order it was printed in. `afterSort` runs when
// positions may have moved. The entries are appended to `actions`.
void addPositionSortEntries(QMenu& menu, AppContext& context, InvoiceLevel level, TfrTabG& grid, QWidget* parent,
                            std::function<void()> afterSort, QList<QAction*>& actions);

} // namespace qel
