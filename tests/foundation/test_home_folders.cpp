// The folders the program writes to: a home folder of its own ($QEL_HOME) keeps the user's
// files (settings, protocol) below itself, so that two home folders share none of them.

#include "foundation/config/Paths.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(HomeFolders, AHomeFolderOfItsOwnKeepsTheUsersFilesBelowItself)
{
    const QByteArray before = qgetenv("QEL_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("QEL_HOME");
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("QEL_HOME", before);
        else
            qunsetenv("QEL_HOME");
    });
    QTemporaryDir dir;

    qputenv("QEL_HOME", dir.filePath(QStringLiteral("Verein A/")).toUtf8());
    EXPECT_EQ(DefaultHomeDir(), dir.filePath(QStringLiteral("Verein A/")));
    EXPECT_EQ(DefaultUserDir(), dir.filePath(QStringLiteral("Verein A/user/")));
    AppPaths paths;
    InitPaths(paths, dir.filePath(QStringLiteral("install")), DefaultHomeDir(), DefaultUserDir());
    EXPECT_EQ(paths.ProtoFileName, dir.filePath(QStringLiteral("Verein A/user/protokoll.txt")));

    qputenv("QEL_HOME", dir.filePath(QStringLiteral("Verein B")).toUtf8());
    EXPECT_EQ(DefaultUserDir(), dir.filePath(QStringLiteral("Verein B/user/")));

    qunsetenv("QEL_HOME");
    EXPECT_EQ(DefaultUserDir(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qel/"));
}

} // namespace
} // namespace qel
