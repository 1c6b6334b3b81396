#pragma once

#include <QString>
#include <QtGlobal>

namespace qel {

namespace db { class Transaction; }

// Whether a key sequence may also be moved down to the table's highest key.
enum class SequenceMove { ForwardOnly, AlsoBack };

// After rows were written with their keys, sets the sequence that draws `table`'s keys
// (`keyColumn`) to the highest key in the table, so that new rows get fresh keys; ForwardOnly
// leaves a sequence that is already higher alone. Returns the highest key (0 for an empty
// table). The names come from the program's own code, never from outside input; the step
// travels as a bound value.
qint64 SetSequenceToHighestKey(db::Transaction& transaction, const QString& sequence, const QString& table,
                               const QString& keyColumn, SequenceMove move = SequenceMove::ForwardOnly);

} // namespace qel
