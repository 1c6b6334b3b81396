#include "foundation/util/PrivateFile.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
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

bool createPrivateFolder(const QString& path)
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
        if (::mkdir(name.constData(), S_IRWXU) != 0) {
            if (errno != EEXIST)
                return false;
            continue; // made by someone else meanwhile: not ours to change
        }
        // The umask may have taken more than the group's and others' rights.
        const int set = ::chmod(name.constData(), S_IRWXU);
        Q_UNUSED(set);
    }
    return QFileInfo(folder).isDir();
}

bool makeDatabasePrivate(const QString& path, bool embedded)
{
    if (embedded)
        return makePrivate(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0) {
        struct stat file {};
        // Where this user may not give the file the folder's group, it keeps its own.
        if (::stat(name.constData(), &file) == 0 && file.st_gid != folder.st_gid) {
            const int changed = ::chown(name.constData(), uid_t(-1), folder.st_gid);
            Q_UNUSED(changed);
        }
    }
    return QFile::setPermissions(path, OwnerAndGroup);
}

} // namespace qel
