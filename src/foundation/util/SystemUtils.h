#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Operating-system wrappers: folders, names, file copies and sizes, stream texts.
namespace qel {

enum class SpecialFolder { AppData, LocalAppData, Documents, Desktop, Temp, Home };

// The folder's path without trailing '/'; empty when it cannot be determined.
// AppData is the per-user settings folder (~/.config), LocalAppData the per-user
// data folder (~/.local/share).
QString GetSpecialFolder(SpecialFolder folder);

// The host name; throws qel::Error when it cannot be determined.
QString LocalComputerName();

// The login name of the user in upper case; empty when it cannot be determined.
QString WindowsUserName();

// Result codes of SafeCopyFile.
inline constexpr int kCopyDone = 0;
inline constexpr int kCopySourceMissing = 254;
inline constexpr int kCopyTargetExists = 253;
inline constexpr int kCopyFailed = 252;

// Copies source to a target that must not exist yet. The copy appears under the target's
// name only when complete, with mode 0600 whatever the source's mode; on any failure no
// target file is left behind.
int SafeCopyFile(const QString& source, const QString& target);

// Copies source to target in blocks of 4096 bytes, replacing the target.
// Throws qel::Error on file errors.
void BlockCopyFile(const QString& source, const QString& target);

// Size in bytes; 0 when it cannot be read. Throws qel::Error when the file cannot be opened.
qint64 FileSizeOf(const QString& fileName);

// The whole file as bytes. Throws qel::Error when the file cannot be opened.
QByteArray ReadFileToString(const QString& fileName);

// Writes the whole text: its UTF-8 length as a 4-byte little-endian integer, then the
// UTF-8 bytes. Throws qel::Error when the device does not take them.
void WriteStreamString(const QString& text, QIODevice& device);
// Reads a text written by WriteStreamString. Throws qel::Error when it is incomplete.
QString ReadStreamString(QIODevice& device);

// Free physical memory in bytes (MemAvailable); 0 when unknown.
qint64 FreePhysMemory();

// Operating system and kernel version, e.g. "Debian GNU/Linux 12 (bookworm), Kernel 6.1.0".
QString SystemVersionText();

} // namespace qel
