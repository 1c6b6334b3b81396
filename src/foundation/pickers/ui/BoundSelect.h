#pragma once

#include "foundation/db/Statement.h"

#include <QString>

namespace qel {

class TfrTabG;
namespace db { class Database; }

// Opens a select with bound values (its ? markers) in a grid frame, as TfrTabG::OpenIB does
// for a plain select. The values stay bound when the frame reopens the select (Refresh).
// Errors of the select reach the caller.
void OpenIBBound(TfrTabG& frame, const QString& sql, const db::Params& params, const QString& table,
                 const QString& module, const QString& user, db::Database& database);

} // namespace qel
