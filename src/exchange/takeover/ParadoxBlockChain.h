#pragma once

#include "foundation/core/Error.h"

#include <QString>

namespace qel::exchange {

// The refusal of a table that cannot be taken over as it is: "Die Tabelle <path> ist
// beschädigt (<why>) und kann nicht übernommen werden."
Error DamagedTableError(const QString& path, const QString& why);

// Checks a predecessor table (.DB) before the library reads it, which follows the chain of
// data blocks without bounds: a chain that loops would keep it reading for ever, a block
// beyond the file's end would be read as data. The header must name a data table, a record
// length and a block size, and must hold the descriptions of as many fields as it counts (the
// library would read them from past its end, for seconds when there are tens of thousands, and
// name fields of bytes it never read); the chain from the first block must visit each block at most once,
// every block it names (next and previous) must lie inside the file, each block's records
// must lie inside the block, and the chain must hold as many records as the header counts.
// Throws DamagedTableError otherwise, qel::Error when the file cannot be read or the table is
// encrypted (its chain cannot be followed without decrypting it).
void CheckParadoxBlockChain(const QString& path);

} // namespace qel::exchange
