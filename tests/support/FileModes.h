#pragma once

// The mode bits of files and folders the program writes, and a umask and a refused change of
// group for the length of a test (what was there is restored when the scope ends).

#include "foundation/util/PrivateFile.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace qel::test {

// The mode bits (0600, 0755, ...) of the file or folder, -1 when it is missing.
inline int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Creates an empty file (replacing one of that name) that everybody may read (mode 0644), as
// an older program or another user's umask left it; false when that fails.
inline bool createReadableByAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// For the length of a test every change of a file's group the program makes fails, as it does
// where the user is not in the group (a superuser's never does); `tried` counts the attempts.
class GroupChangeRefused {
public:
    GroupChangeRefused()
        : m_previous(setGroupChange([this](const QByteArray&, gid_t) {
              ++tried;
              return false;
          }))
    {
    }
    ~GroupChangeRefused() { setGroupChange(m_previous); }
    GroupChangeRefused(const GroupChangeRefused&) = delete;
    GroupChangeRefused& operator=(const GroupChangeRefused&) = delete;

    int tried = 0;

private:
    GroupChange m_previous;
};

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_previous;
};

} // namespace qel::test
