#pragma once

#include "shell/structure/SchemaModel.h"
#include "shell/structure/UpdateScript.h"

namespace qel::structure {

class DataProbe;

// The statements that bring a database to the structure of its template, in an order that
// runs: roles, domains, sequences and exceptions; procedures and triggers that use a view
// which must be recreated become empty stubs and changed views are dropped; tables and
// columns are created or added, types widened, defaults and nullability adjusted; keys,
// checks and indices; new procedures as stubs with their parameters, then the views in
// dependency order, then every procedure body, then triggers and grants.
//
// It never drops a table or a column and never narrows a type: whatever it leaves alone
// (objects only the database has, narrowing or impossible type changes, NOT NULL over
// existing empty values) it names in comment lines. With a probe it checks the database's
// rows before it adds or sets NOT NULL; without one it leaves that check to the server.
UpdateScript compareSchemas(const Schema& templ, const Schema& database, DataProbe* probe = nullptr);

} // namespace qel::structure
