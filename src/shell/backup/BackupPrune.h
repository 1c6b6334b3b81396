#pragma once

#include <QString>
#include <QStringList>

namespace qel {

// The files of the folder whose names match the pattern ("*" any run of characters, "?" one
// character, case counts), oldest first: by the time the file was written, then by name.
QStringList BackupFilesOldestFirst(const QString& mask, const QString& folder);

// Keeps at most `count` backup files matching the mask in the folder by deleting the oldest;
// called after a successful backup, so the new file is among those kept and the newest file
// is never deleted. A count of 0 or less deletes nothing. Returns the number of matching
// files found before deleting (a count of -1 thus only counts).
int PruneBackupFiles(const QString& mask, const QString& folder, int count);

} // namespace qel
