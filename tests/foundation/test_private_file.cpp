// Files and folders with personal data are their owner's alone whatever the umask: a file
// written through QSaveFile (also over one others could read), the folders the program
// creates; a folder that exists keeps its mode. A database file a server opens is its owner's
// and its folder's group's, a backup it restores readable for that group; a folder made for a
// server takes the group of the folder above it.

#include "foundation/util/PrivateFile.h"

#include "FileModes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
