/*
 * Aligns a key sequence with its table's highest key inside the caller's transaction. One select
 * reads both values, then gen_id moves the sequence by their difference.
 */
#include "foundation/sql/KeySequence.h"

#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel {

qint64 SetSequenceToHighestKey(db::Transaction& transaction, const QString& sequence, const QString& table,
                               const QString& keyColumn, SequenceMove move)
{
    // gen_id with a step of 0 reads the sequence without moving it, and coalesce turns an empty
    // table into 0.
    db::Statement read(transaction, QStringLiteral("select coalesce(max(%1), 0), gen_id(%2, 0) from %3")
                                        .arg(keyColumn, sequence, table));
    db::ResultSet row = read.open();
    if (!row.next())
        return 0;
    const qint64 highest = qMax<qint64>(row.value(0).toInt64(), 0);
    const qint64 current = row.value(1).toInt64();
    row.close();
    const qint64 step = highest - current;
    // With a highest key of 120 and the sequence at 100, the step is 20 and the sequence ends at
    // 120. With the sequence at 150, the step of -30 is applied only with AlsoBack. A step of 0
    // issues no statement.
    if (step > 0 || (step < 0 && move == SequenceMove::AlsoBack)) {
        db::Statement moved(transaction, QStringLiteral("select gen_id(%1, cast(? as bigint)) from RDB$DATABASE").arg(sequence));
        db::ResultSet result = moved.open({step});
        result.next();
    }
    return highest;
}

} // namespace qel
