#pragma once

#include "exchange/packages/PackageDefinition.h"

#include <QString>

namespace qel {

namespace db { class Transaction; }

// After rows with their keys were written into a table, the sequence that draws the table's
// keys is moved past the highest key, so that new rows get fresh keys. Tables without such a
// sequence are left alone. Names come from the program's own list.
void SetKeySequencePastRows(db::Transaction& transaction, PackageDatabase database, const QString& table);

} // namespace qel
