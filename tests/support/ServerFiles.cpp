#include "ServerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::test {

namespace {

// The group of the server's account; -1 when there is none to hand files to.
gid_t serverGroup()
{
    const QByteArray account = serverAccount().toLocal8Bit();
    if (account.isEmpty())
        return gid_t(-1);
    const passwd* entry = ::getpwnam(account.constData());
    return entry ? entry->pw_gid : gid_t(-1);
}

void handOver(const QString& path, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (::chown(name.constData(), uid_t(-1), group) != 0 || ::chmod(name.constData(), mode) != 0)
        ADD_FAILURE() << "cannot hand " << path.toStdString() << " to the test server's account";
}

} // namespace

QString serverAccount()
{
    return qEnvironmentVariable("QEL_TEST_SERVER_ACCOUNT");
}

void shareWithServer(const QString& path)
{
    const gid_t group = serverGroup();
    if (group == gid_t(-1))
        return;
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QFileInfo info(path);
    QString folder = QDir::cleanPath(info.absoluteFilePath());
    // A file a test names to be missing, or one outside the tests' folders, is left alone.
    if (!info.exists() || !folder.startsWith(temp + QLatin1Char('/')))
        return;
    if (!info.isDir()) {
        handOver(folder, group, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
        folder = info.absolutePath();
    }
    for (; folder.startsWith(temp + QLatin1Char('/')); folder = QFileInfo(folder).absolutePath())
        handOver(folder, group, S_ISGID | S_IRWXU | S_IRWXG);
}

void makeServerFolder(const QString& folder)
{
    QDir().mkpath(folder);
    shareWithServer(folder);
}

} // namespace qel::test
