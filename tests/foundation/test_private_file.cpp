// Files and folders with personal data are their owner's alone whatever the umask: a file
// written through QSaveFile (also over one others could read), the folders the program
// creates; a folder that exists keeps its mode. A database file a server opens is its owner's
// and its folder's group's, a backup it restores readable for that group; a folder made for a
// server takes the group of the folder above it.

#include "foundation/util/PrivateFile.h"

#include "FileModes.h"

#include "foundation/core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace qel {
namespace {

TEST(PrivateFile, ASavedFileIsTheOwnersAloneAlsoOverAFileOthersCouldRead)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("alt.txt"));
    ASSERT_TRUE(test::createReadableByAll(existing));
    test::UmaskScope umask(022);
    for (const QString& path : {dir.filePath(QStringLiteral("neu.txt")), existing}) {
        QSaveFile file(path);
        ASSERT_TRUE(openPrivate(file));
        file.write("IBAN DE02120300000000202051");
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(test::modeOf(path), 0600) << path.toStdString();
    }
    QSaveFile nowhere(dir.filePath(QStringLiteral("fehlt/x.txt")));
    EXPECT_FALSE(openPrivate(nowhere));
}

TEST(PrivateFile, FoldersTheProgramCreatesAreTheOwnersAloneAndAChosenOneKeepsItsMode)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("Export"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        test::UmaskScope umask(mask);
        const QString year = chosen + QStringLiteral("/Verein %1/2024").arg(mask);
        ASSERT_TRUE(createPrivateFolder(year));
        EXPECT_EQ(test::modeOf(year), 0700);
        EXPECT_EQ(test::modeOf(QFileInfo(year).absolutePath()), 0700);
        EXPECT_EQ(test::modeOf(chosen), 0755);
        // Once more: nothing to create, nothing changed.
        ASSERT_TRUE(QFile::setPermissions(year, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup));
        EXPECT_TRUE(createPrivateFolder(year));
        EXPECT_EQ(test::modeOf(year), 0750);
    }
    // A file in the way is no folder.
    const QString file = dir.filePath(QStringLiteral("datei"));
    ASSERT_TRUE(test::createReadableByAll(file));
    EXPECT_FALSE(createPrivateFolder(file + QStringLiteral("/unter")));
    EXPECT_FALSE(createPrivateFolder(QString()));
}

// A group other than this process's own that it may give a folder: where the process can
// choose none, its own.
gid_t anotherGroup()
{
    if (::geteuid() == 0)
        return 65534;
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return ::getegid();
}

TEST(PrivateFile, FoldersForTheServerTakeTheGroupAboveWithGroupWriteAndSetGid)
{
    QTemporaryDir dir;
    // The server's data folder: its group, without the set-group-id bit.
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    const gid_t group = anotherGroup();
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), uid_t(-1), group), 0);
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::WriteGroup | QFile::ExeGroup));
    for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(077)}) {
        SCOPED_TRACE(mask);
        test::UmaskScope umask(mask);
        const QString backups = data + QStringLiteral("/DB_%1/Backups").arg(mask);
        ASSERT_TRUE(createServerFolder(backups));
        for (const QString& folder : {backups, QFileInfo(backups).absolutePath()}) {
            EXPECT_EQ(test::modeOf(folder), 02770) << folder.toStdString();
            EXPECT_EQ(QFileInfo(folder).groupId(), group) << folder.toStdString();
        }
        // The folder above is not the program's: it stays as it was.
        EXPECT_EQ(test::modeOf(data), 0770);
        // Once more: nothing to create, nothing changed.
        ASSERT_TRUE(QFile::setPermissions(backups, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_TRUE(createServerFolder(backups));
        EXPECT_EQ(test::modeOf(backups) & 0777, 0700);
    }
    EXPECT_FALSE(createServerFolder(QString()));
}

// The server's data folder with a group this user may not give (the change made to fail), and
// without the set-group-id bit: what is made in it keeps the user's group and stays the user's
// alone, and the error names the folder and the group.
TEST(PrivateFile, AFolderThatCannotBeGivenTheServersGroupStaysTheOwnersAloneAndIsNamed)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    const gid_t group = anotherGroup();
    if (group == ::getegid())
        GTEST_SKIP() << "Dieser Benutzer kann keinem Verzeichnis eine andere Gruppe als seine eigene geben.";
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), uid_t(-1), group), 0);
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::WriteGroup | QFile::ExeGroup));
    const QString groupName = QString::fromLocal8Bit(::getgrgid(group)->gr_name);
    test::GroupChangeRefused refused;
    test::UmaskScope umask(0);

    const struct {
        const char* what;
        const char* path;  // below the data folder
        const char* named; // the folder the administrator must give the group
        const char* inner; // what the text adds for the folders made in it
    } cases[] = {
        {"one folder", "DB_Backups", "DB_Backups", ""},
        {"folders in folders", "Sicherung/Verein 7", "Sicherung", " und denen darin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = data + QLatin1Char('/') + QString::fromUtf8(c.path);
        const QString named = data + QLatin1Char('/') + QString::fromUtf8(c.named);
        try {
            createServerFolder(folder);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Das Verzeichnis %1 konnte nicht der Gruppe „%2“ des Verzeichnisses darüber gegeben "
                                     "werden; es bleibt nur für Sie zugänglich, und der Datenbankserver kann dort nichts "
                                     "anlegen.\nBitte lassen Sie den Administrator dem Verzeichnis%3 die Gruppe „%2“ "
                                     "geben, für sie beschreibbar (Rechte 2770), oder Ihren Benutzer in die Gruppe „%2“ "
                                     "aufnehmen.")
                          .arg(named, groupName, QString::fromUtf8(c.inner)));
        }
        for (QString at = folder; at != data; at = QFileInfo(at).absolutePath()) {
            EXPECT_EQ(test::modeOf(at), 0700) << at.toStdString();
            EXPECT_EQ(QFileInfo(at).groupId(), ::getegid()) << at.toStdString();
        }
        // Made, so a second call has nothing to make; the text stays to be had.
        EXPECT_TRUE(createServerFolder(folder));
        EXPECT_TRUE(ServerFolderGroupMessage(folder).startsWith(QStringLiteral("Das Verzeichnis %1 ").arg(named)));
    }
    EXPECT_GT(refused.tried, 0);
    EXPECT_EQ(test::modeOf(data), 0770);

    // A backup the server restores from: not readable under the user's own group either.
    const QString backup = data + QStringLiteral("/SDB_QEL_240726.GBK");
    ASSERT_TRUE(test::createReadableByAll(backup));
    try {
        makeBackupReadableByServer(backup);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Datensicherung %1 konnte nicht der Gruppe „%2“ ihres Verzeichnisses gegeben werden; "
                                 "sie bleibt nur für Sie lesbar, und der Datenbankserver kann sie nicht zurücksichern.\n"
                                 "Bitte lassen Sie den Administrator der Datei die Gruppe „%2“ geben (Rechte 0640) oder "
                                 "Ihren Benutzer in die Gruppe „%2“ aufnehmen.")
                      .arg(backup, groupName));
    }
    EXPECT_EQ(test::modeOf(backup), 0600);
    EXPECT_EQ(QFileInfo(backup).groupId(), ::getegid());

    // A database copied there for the server: the same.
    const QString database = data + QStringLiteral("/QEL.FDB");
    ASSERT_TRUE(test::createReadableByAll(database));
    EXPECT_FALSE(makeDatabasePrivate(database, false));
    EXPECT_EQ(test::modeOf(database), 0600);
    EXPECT_EQ(QFileInfo(database).groupId(), ::getegid());
}

TEST(PrivateFile, ADatabaseIsTheOwnersAloneOrItsFoldersGroups)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("FB000042.FDB"));
    ASSERT_TRUE(test::createReadableByAll(database));
    EXPECT_TRUE(makeDatabasePrivate(database, true));
    EXPECT_EQ(test::modeOf(database), 0600);
    EXPECT_TRUE(makeDatabasePrivate(database, false));
    EXPECT_EQ(test::modeOf(database), 0660);
    EXPECT_EQ(QFileInfo(database).groupId(), QFileInfo(dir.path()).groupId());
    EXPECT_FALSE(makeDatabasePrivate(dir.filePath(QStringLiteral("fehlt.FDB")), true));

    // A backup the server restores from: its folder's group reads it, nobody else does.
    const QString backup = dir.filePath(QStringLiteral("SDB_QEL_240726.GBK"));
    ASSERT_TRUE(test::createReadableByAll(backup));
    EXPECT_TRUE(makeBackupReadableByServer(backup));
    EXPECT_EQ(test::modeOf(backup), 0640);
    EXPECT_EQ(QFileInfo(backup).groupId(), QFileInfo(dir.path()).groupId());
}

} // namespace
} // namespace qel
