#pragma once

#include <QFile>
#include <QString>

namespace qel {

// Files with personal or bank data are readable and writable by their owner alone (mode 0600),
// whatever the umask says.
inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens `file`; a file it creates starts with mode 0600, and an existing one is set to it.
bool openPrivate(QFile& file, QIODevice::OpenMode mode);

// Sets the file's mode to 0600; false when the file is missing or not this user's.
bool makePrivate(const QString& path);

// Creates the file empty with mode 0600 (a file of that name is replaced), so that what a
// writer outside this program's control (the database engine) puts into it stays private.
// Throws qel::Error.
void createPrivateFile(const QString& path);

} // namespace qel
