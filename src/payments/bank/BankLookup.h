#pragma once

#include <QString>

namespace qel {

namespace db { class Database; }

// Lookups of a German bank code in the bank table T_BANKEN of the main database. Blanks in
// the bank code are ignored; several rows may share a code, the first found answers.
// Each runs in a transaction of its own; database errors reach the caller as qel::DbError.

// The short bank name; empty when no bank has the code or its name is NULL.
QString GetBanknameFromBLZ(db::Database& database, const QString& bankCode);

// The BIC; empty when no bank has the code or its BIC is NULL.
QString GetBICFromBLZ(db::Database& database, const QString& bankCode);

} // namespace qel
