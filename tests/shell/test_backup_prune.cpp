// Keeping only the newest automatic backup files of a database and client.

#include "shell/backup/BackupNames.h"
#include "shell/backup/BackupPrune.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qel;

namespace {

const QDate Day(2024, 7, 26);

// A file written `minutesAgo` minutes before now.
void writeFile(const QString& folder, const QString& name, int minutesAgo)
{
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("gbak");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// n automatic main-database files, the oldest first in time but named in shuffled order,
// so that the order comes from the time and not from the name.
QStringList writeMainFiles(const QString& folder, int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i) {
        const QString name = AutoBackupName(BackupKind::Main, QStringLiteral("QEL"), 0, Day,
                                            QTime(0, 0).addSecs(((i * 7) % n) * 60));
        writeFile(folder, name, 1000 - i);
        names << name;
    }
    return names;
}

} // namespace

TEST(PruneBackupFiles, KeepsTheCountNewestAfterABackup)
{
    const struct {
        int present;   // files before the new backup
        int count;     // BACKUPCOUNT
        int remaining; // after the backup and the pruning
    } cases[] = {
        {15, 15, 15}, // the oldest goes, the new one makes 15 again
        {3, 15, 4},
        {15, 0, 16},  // 0: nothing is ever deleted
        {15, 1, 1},   // only the new one stays
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QStringList old = writeMainFiles(dir.path(), c.present);
        const QString newest = AutoBackupName(BackupKind::Main, QStringLiteral("QEL"), 0, Day, QTime(23, 59, 59));
        writeFile(dir.path(), newest, 0);

        const QString mask = AutoBackupMaskAll(BackupKind::Main, QStringLiteral("QEL"), 0);
        EXPECT_EQ(PruneBackupFiles(mask, dir.path(), c.count), c.present + 1);

        const QStringList left = filesIn(dir.path());
        EXPECT_EQ(left.size(), c.remaining) << "present " << c.present << ", count " << c.count;
        EXPECT_TRUE(left.contains(newest));
        // The ones kept are the newest: those written last.
        for (int i = 0; i < c.present; ++i)
            EXPECT_EQ(left.contains(old.at(i)), i >= c.present - (c.remaining - 1)) << old.at(i).toStdString();
    }
}

TEST(PruneBackupFiles, CountingOnlyAndOtherFilesUntouched)
{
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i) {
        writeFile(dir.path(), AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, Day, QTime(1, i)), 100 - i);
        writeFile(dir.path(), AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 123, Day, QTime(1, i)), 200 - i);
    }
    writeFile(dir.path(), QStringLiteral("SDB_QEL_240726_101530.GBK"), 500);

    const QString club12 = AutoBackupMaskAll(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12);
    EXPECT_EQ(PruneBackupFiles(club12, dir.path(), -1), 4);
    EXPECT_EQ(filesIn(dir.path()).size(), 9);

    EXPECT_EQ(PruneBackupFiles(club12, dir.path(), 2), 4);
    const QStringList left = filesIn(dir.path());
    EXPECT_EQ(left.filter(QStringLiteral("FB_QELi_12_")).size(), 2);
    EXPECT_EQ(left.filter(QStringLiteral("FB_QELi_123_")).size(), 4); // club 123 keeps all its files
    EXPECT_TRUE(left.contains(QStringLiteral("SDB_QEL_240726_101530.GBK")));
    EXPECT_TRUE(left.contains(AutoBackupName(BackupKind::Bookkeeping, QStringLiteral("QEL"), 12, Day, QTime(1, 3))));

    EXPECT_EQ(PruneBackupFiles(club12, dir.path() + QStringLiteral("/fehlt"), 2), 0);
}
