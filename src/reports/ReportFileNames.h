#pragma once

#include <QString>

namespace qel::reports {

// A file name made from names and numbers: every character but letters, digits, "-", "_"
// and "." becomes "_", leading dots are dropped, and an empty result becomes "Report".
QString safeFileName(const QString& name);
// The path of that file name inside the folder; it never leaves the folder.
QString safeFilePath(const QString& folder, const QString& name);

} // namespace qel::reports
