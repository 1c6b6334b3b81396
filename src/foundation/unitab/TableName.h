#pragma once

#include <QString>

namespace qel {

// A table name that goes into "select * from " text: letters, digits and underscores, not
// beginning with a digit. Returns it unchanged; throws qel::Error naming it otherwise.
QString checkedTableName(const QString& name);

} // namespace qel
