#pragma once

#include "exchange/packages/PackageDatabases.h"

namespace qel {

class AppContext;

// The program's databases for packages: main, objects, and the bookkeeping database of the
// current client, connected when a position needs it.
PackageDatabases PackageDatabasesOf(AppContext& context);

} // namespace qel
