#pragma once

#include "shell/structure/SchemaModel.h"
#include "shell/structure/StructureCallbacks.h"

namespace qel::db { class Database; }

namespace qel::structure {

// Reads the structure of a Firebird 3 database from its RDB$ system tables, in one read-only
// transaction: domains, tables with columns, keys, checks and indices, views, sequences,
// exceptions, procedures, triggers, roles, grants and the dependencies between them.
// System objects are left out. Errors reach the caller as qel::DbError.
Schema readSchema(db::Database& database, const StructureCallbacks& callbacks = {});

} // namespace qel::structure
