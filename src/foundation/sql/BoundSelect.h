#pragma once

#include "foundation/db/Statement.h"

#include <QString>

namespace qel {

// A select as a grid or a reader runs it: the text and its bound values.
struct BoundSelect {
    QString sql;
    db::Params params;
};

} // namespace qel
