#pragma once

#include "billing/InvoiceLevel.h"

#include <QList>
#include <QString>

namespace qel {

namespace db { class Transaction; }

// The sort template of a level's invoice positions (T_VE_REPOS_TEMPLATE for a club's invoices
// to its members, T_VB_REPOS_TEMPLATE for the federation's to its clubs) and the re-ordering of
// unprinted invoices by it. Each call runs in the caller's transaction.
namespace PositionTemplates {

// The template table of the level (names from here only).
QString table(InvoiceLevel level);
// The select the template window shows.
QString select(InvoiceLevel level);

// The template read anew from the positions in use.
void fillFromPositions(db::Transaction& t, InvoiceLevel level);
// The template replaced by the level's active cost types.
void fillFromCostTypes(db::Transaction& t, InvoiceLevel level);
// The kinds used in invoices that the template lacks, appended.
void appendUsed(db::Transaction& t, InvoiceLevel level);
// The rows numbered 1, 2, 3, ... in their order.
void renumber(db::Transaction& t, InvoiceLevel level);
// Swaps the row's place with its neighbour above (-1) or below (1): both numbers change in
// the caller's one transaction. The first row up or the last down changes nothing. Returns the
// row's new number.
int shift(db::Transaction& t, InvoiceLevel level, qint64 idTpl, int direction);

// Renumbers the invoice's positions in the template's order (P_SORT_RECHNUNG); a printed
// invoice keeps its order. True when the invoice was sorted.
bool sortInvoice(db::Transaction& t, InvoiceLevel level, qint64 idRe);

} // namespace PositionTemplates

} // namespace qel
