#include "ChildProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace qel::test {

namespace {

// The children's temporary folders: a killed child cannot remove what it made there, so its
// TMPDIR lies in a folder of this program's, removed when it ends.
QString childrensTempFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

} // namespace

bool StartChildUntil(QProcess& child, const QString& filter, const QList<QPair<QString, QString>>& environment,
                     const QByteArray& marker, QByteArray& output, int patienceMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), childrensTempFolder());
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(marker) && clock.elapsed() < patienceMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        output += child.readAll();
    }
    return output.contains(marker);
}

void TellParentAndWait(const char* marker)
{
    std::puts(marker);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace qel::test
