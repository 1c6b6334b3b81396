#include "foundation/util/PrivateFile.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include <grp.h>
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

namespace {

GroupChange& groupChange()
{
    static GroupChange change;
    return change;
}

// Gives the file or folder the group; true when it has it afterwards.
bool giveGroup(const QByteArray& name, gid_t group)
{
    struct stat now {};
    if (::stat(name.constData(), &now) != 0)
        return false;
    if (now.st_gid == group)
        return true;
    if (groupChange()) {
        if (!groupChange()(name, group))
            return false;
    } else if (::chown(name.constData(), uid_t(-1), group) != 0) {
        return false;
    }
    return ::stat(name.constData(), &now) == 0 && now.st_gid == group;
}

QString groupName(gid_t id)
{
    const struct group* entry = ::getgrgid(id);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(id);
}

QString folderOf(const QByteArray& name)
{
    return QFileInfo(QFile::decodeName(name)).absolutePath();
}

} // namespace

GroupChange setGroupChange(GroupChange change)
{
    return std::exchange(groupChange(), std::move(change));
}

bool createServerFolder(const QString& path)
{
    // The group of the folder above the first one made (the server's data folder); every
    // folder made takes it.
    std::optional<gid_t> wanted;
    bool ungrouped = false;
    const bool exists = createFolders(path, [&](const QByteArray& name) {
        if (!wanted && !ungrouped) {
            struct stat above {};
            if (::stat(QFile::encodeName(folderOf(name)).constData(), &above) == 0)
                wanted = above.st_gid;
        }
        // Under this user's own group the folder stays the user's alone: a folder in it would
        // only take that group in turn.
        if (ungrouped || !wanted || !giveGroup(name, *wanted)) {
            ungrouped = true;
            const int set = ::chmod(name.constData(), S_IRWXU);
            Q_UNUSED(set);
            return;
        }
        // After the group: a change of group may clear the set-group-id bit.
        const int set = ::chmod(name.constData(), S_ISGID | S_IRWXU | S_IRWXG);
        Q_UNUSED(set);
    });
    if (ungrouped) {
        const QString told = ServerFolderGroupMessage(path);
        throw Error(told.isEmpty() ? QStringLiteral("Das Verzeichnis %1 konnte nicht für den Datenbankserver "
                                                    "eingerichtet werden.").arg(path)
                                   : told);
    }
    return exists;
}

QString ServerFolderGroupMessage(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat own {};
    if (::stat(QFile::encodeName(folder).constData(), &own) != 0)
        return {};
    // The folders made carry this user's group up to the one whose group they lacked.
    for (QString outer = folder;;) {
        const QString above = QFileInfo(outer).absolutePath();
        struct stat up {};
        if (above == outer || ::stat(QFile::encodeName(above).constData(), &up) != 0)
            return {};
        if (up.st_gid != own.st_gid)
            return QStringLiteral("Das Verzeichnis %1 konnte nicht der Gruppe „%2“ des Verzeichnisses darüber gegeben "
                                  "werden; es bleibt nur für Sie zugänglich, und der Datenbankserver kann dort nichts "
                                  "anlegen.\nBitte lassen Sie den Administrator dem Verzeichnis%3 die Gruppe „%2“ "
                                  "geben, für sie beschreibbar (Rechte 2770), oder Ihren Benutzer in die Gruppe „%2“ "
                                  "aufnehmen.")
                .arg(outer, groupName(up.st_gid), outer == folder ? QString() : QStringLiteral(" und denen darin"));
        outer = above;
    }
}

namespace {

// Gives the file the group of its folder (the server's folder), through which the server's
// account reaches it. The folder's group where this user may not give it that group, else
// nothing.
std::optional<gid_t> takeFolderGroup(const QString& path)
{
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return std::nullopt;
    if (giveGroup(QFile::encodeName(path), folder.st_gid))
        return std::nullopt;
    return folder.st_gid;
}

} // namespace

bool makeDatabasePrivate(const QString& path, bool embedded)
{
    if (embedded)
        return makePrivate(path);
    // Under the user's own group the group's rights would reach whoever shares it, never the
    // server: such a copy stays the user's alone, and the server's refusal names it at the connect.
    if (takeFolderGroup(path)) {
        QFile::setPermissions(path, OwnerOnly);
        return false;
    }
    return QFile::setPermissions(path, OwnerAndGroup);
}

bool makeBackupReadableByServer(const QString& path)
{
    if (const std::optional<gid_t> group = takeFolderGroup(path); group && QFileInfo::exists(path)) {
        // Readable for the user's own group it would be readable for whoever shares that group.
        QFile::setPermissions(path, OwnerOnly);
        throw Error(QStringLiteral("Die Datensicherung %1 konnte nicht der Gruppe „%2“ ihres Verzeichnisses gegeben "
                                   "werden; sie bleibt nur für Sie lesbar, und der Datenbankserver kann sie nicht "
                                   "zurücksichern.\nBitte lassen Sie den Administrator der Datei die Gruppe „%2“ geben "
                                   "(Rechte 0640) oder Ihren Benutzer in die Gruppe „%2“ aufnehmen.")
                        .arg(path, groupName(*group)));
    }
    return QFile::setPermissions(path, OwnerOnly | QFileDevice::ReadGroup);
}

} // namespace qel
