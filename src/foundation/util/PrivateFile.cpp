#include "foundation/util/PrivateFile.h"

#include "foundation/core/Error.h"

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

} // namespace qel
