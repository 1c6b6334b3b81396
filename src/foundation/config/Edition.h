#pragma once

#include <QString>

namespace qel {

// The edition file version.ini ([Program] Version=VB|VE) in the home folder.
// True exactly for "VB" (federation edition); a missing file, "VE" or anything else
// (also "vb") is the club edition.
bool IsVBVersion(const QString& versionFile);
// Writes VB or VE; the new edition takes effect at the next start.
void SetVBVersion(const QString& versionFile, bool federation);

} // namespace qel
