#pragma once

#include <QString>

namespace qel {

class AppContext;

// The list window of the work area registered as `key` reads its rows again when it is open, so
// that it shows the rows a command has just written beside it; nothing when it is not open.
void ReloadOpenList(AppContext& context, const QString& key);

} // namespace qel
