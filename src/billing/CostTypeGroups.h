#pragma once

#include <QList>
#include <QString>

namespace qel {

// The list of cost-type ids of a cost-type group (T_KA_GRUPPEN.ID_LISTE): ids separated by
// commas, each followed by one ("1000,2000,6100,").

// Reads the list strictly: every item between the commas, blanks around it aside, must be a
// whole number above 0; empty items (the trailing comma) are skipped. An item that is not a
// number is refused with qel::Error naming it; nothing of such a list is ever used.
QList<int> ParseCostTypeIdList(const QString& list);

// The stored form of ids: sorted by number, each once, each followed by a comma.
QString CostTypeIdListText(QList<int> ids);

// The picker's choice ("2000,1000") as the group's list: read strictly, sorted, each once.
QString ChosenCostTypeIdList(const QString& chosen);

} // namespace qel
