#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace qel {

// Files with personal or bank data are readable and writable by their owner alone (mode 0600),
// whatever the umask says.
inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A database file that a database server opens under its own account: its owner and the
// group, through which the server reaches it, and nobody else (mode 0660).
inline constexpr QFileDevice::Permissions OwnerAndGroup =
    OwnerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

// Opens `file`; a file it creates starts with mode 0600, and an existing one is set to it.
bool openPrivate(QFile& file, QIODevice::OpenMode mode);

// Opens `file` for writing with mode 0600 from its first byte: nothing reaches the target
// until commit(), which then replaces a file of that name (whatever its mode was). False when
// the file cannot be created (the folder is missing or not writable).
bool openPrivate(QSaveFile& file);

// Sets the file's mode to 0600; false when the file is missing or not this user's.
bool makePrivate(const QString& path);

// Creates the file empty with mode 0600 (a file of that name is replaced), so that what a
// writer outside this program's control (the database engine) puts into it stays private.
// Throws qel::Error.
void createPrivateFile(const QString& path);

// Creates the folder and the missing folders above it, each one this call creates with mode
// 0700; a folder that exists (one the user chose) keeps its mode. True when the folder exists
// afterwards.
bool createPrivateFolder(const QString& path);

// Creates a folder that a database server running under its own account writes into (backups,
// databases), with the missing folders above it: each folder this call creates takes the group
// of the folder above it (in the end the server's data folder) with group write and the
// set-group-id bit, so that what is made in it keeps that group, and others get nothing (mode
// 2770). A folder that exists keeps its mode. True when the folder exists afterwards.
// Where this user may not give a folder that group, the folder (and any made in it) stays the
// user's alone (mode 0700: under the user's own group the group's rights would reach whoever
// shares it, never the server), and qel::Error names the folder and the group the
// administrator must give it.
bool createServerFolder(const QString& path);

// The message of createServerFolder for a folder it made and left the user's alone: the
// outermost folder made (the folders made carry the user's group up to it) and the group of
// the folder above it. Empty where no folder above has another group.
QString ServerFolderGroupMessage(const QString& path);

// The mode of a database file this program copied or restored: 0600 where the embedded engine
// of this program opens it; through a server 0660, with the group of the folder it lies in
// (the server's folder), so that the server's account reaches it and nobody else does.
// False when the mode could not be set, and where this user may not give the file that group
// (it then stays the user's alone, mode 0600).
bool makeDatabasePrivate(const QString& path, bool embedded);

// The mode of a backup this program wrote where a server restores it from (gbak's, on the
// server's machine): the owner's, readable for the group of the folder it lies in (the server's
// folder), and nobody else's (mode 0640). False when the mode could not be set. Where this user
// may not give the file that group, it stays the user's alone (mode 0600), and qel::Error names
// the file and the group the administrator must give it.
bool makeBackupReadableByServer(const QString& path);

// The change of a file's or folder's group (chown) that createServerFolder and
// makeBackupReadableByServer make; true when it was made. Tests put in one that fails, as it
// does where this user is not in the group. Returns the one it replaces (empty: the system's).
using GroupChange = std::function<bool(const QByteArray& path, gid_t group)>;
GroupChange setGroupChange(GroupChange change);

} // namespace qel
