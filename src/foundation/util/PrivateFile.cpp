#include "foundation/util/PrivateFile.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

bool openPrivate(QFile& file, QIODevice::OpenMode mode)
{
    // The creation mode is cut by the umask only ever towards less access; setting it once
    // more makes it exact.
    if (!file.open(mode, OwnerOnly))
        return false;
    if (mode & QIODevice::WriteOnly)
        file.setPermissions(OwnerOnly);
    return true;
}

bool openPrivate(QSaveFile& file)
{
    // QSaveFile gives its temporary file the mode of a file it replaces; the mode is set on
    // the temporary file before anything is written into it.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(OwnerOnly)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

bool makePrivate(const QString& path)
{
    return QFile::setPermissions(path, OwnerOnly);
}

void createPrivateFile(const QString& path)
{
    QFile::remove(path);
    QFile file(path);
    if (!openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("Die Datei %1 konnte nicht angelegt werden: %2").arg(path, file.errorString()));
}

namespace {

// Creates the folder and the missing ones above it; `created` finishes each folder this call
// made (a folder made by someone else meanwhile is not ours to change).
bool createFolders(const QString& path, const std::function<void(const QByteArray&)>& created)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing; // outermost first
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString above = QFileInfo(at).absolutePath();
        if (above == at)
            break;
        at = above;
    }
    for (const QString& step : missing) {
        const QByteArray name = QFile::encodeName(step);
        // Nobody else's until it is finished.
        if (::mkdir(name.constData(), S_IRWXU) != 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        created(name);
    }
    return QFileInfo(folder).isDir();
}

} // namespace

bool createPrivateFolder(const QString& path)
{
    return createFolders(path, [](const QByteArray& name) {
        // The umask may have taken more than the group's and others' rights.
        const int set = ::chmod(name.constData(), S_IRWXU);
        Q_UNUSED(set);
    });
}

bool createServerFolder(const QString& path)
{
    return createFolders(path, [](const QByteArray& name) {
        struct stat above {};
        const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
        // Where this user may not give it the group above, it keeps the user's group: the
        // server's refusal to write there then names the folder.
        if (::stat(parent.constData(), &above) == 0) {
            const int changed = ::chown(name.constData(), uid_t(-1), above.st_gid);
            Q_UNUSED(changed);
        }
        // After the group: a change of group may clear the set-group-id bit.
        const int set = ::chmod(name.constData(), S_ISGID | S_IRWXU | S_IRWXG);
        Q_UNUSED(set);
    });
}

namespace {

// Gives the file the group of its folder (the server's folder), through which the server's
// account reaches it. Where this user may not give the file that group, it keeps its own.
void takeFolderGroup(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return;
    struct stat file {};
    if (::stat(name.constData(), &file) == 0 && file.st_gid != folder.st_gid) {
        const int changed = ::chown(name.constData(), uid_t(-1), folder.st_gid);
        Q_UNUSED(changed);
    }
}

} // namespace

bool makeDatabasePrivate(const QString& path, bool embedded)
{
    if (embedded)
        return makePrivate(path);
    takeFolderGroup(path);
    return QFile::setPermissions(path, OwnerAndGroup);
}

bool makeBackupReadableByServer(const QString& path)
{
    takeFolderGroup(path);
    return QFile::setPermissions(path, OwnerOnly | QFileDevice::ReadGroup);
}

} // namespace qel
