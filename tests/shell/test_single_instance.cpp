// One running copy per user and home folder: a second start on the same home folder, in this
// process or in another one, signals the running copy and ends; copies on other home folders
// run side by side; after the first copy has ended the next start runs.

#include "shell/mainwindow/SingleInstance.h"
#include "shell/mainwindow/TerminationSignals.h"

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace qel {
namespace {

const char* const kChildKey = "QEL_SINGLE_INSTANCE_CHILD_KEY";
const char* const kChildFolder = "QEL_SINGLE_INSTANCE_CHILD_FOLDER";
const char* const kChildHome = "QEL_SINGLE_INSTANCE_CHILD_HOME";

// Waits (running the event loop) until the copy was asked to come to the front.
bool waitForActivation(SingleInstance& instance, int& count, int timeoutMs)
{
    if (count > 0)
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(&instance, &SingleInstance::activationRequested, &loop, &QEventLoop::quit);
    loop.exec();
    return count > 0;
}

QString freshIdentifier()
{
    return QStringLiteral("{TEST-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'}';
}

TEST(SingleInstance, SecondStartSignalsTheFirstAndEnds)
{
    QTemporaryDir folder;
    const QString home = folder.filePath("home");
    const QString id = freshIdentifier();
    SingleInstance first(id, "ANNA", home, folder.path());
    ASSERT_TRUE(first.tryRun());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });

    SingleInstance second(id, "ANNA", home, folder.path());
    EXPECT_FALSE(second.tryRun());
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(second.runningCopyReached());
    EXPECT_TRUE(waitForActivation(first, raised, 3000));

    // Another user's session runs a copy of its own.
    SingleInstance otherUser(id, "BERND", home, folder.path());
    EXPECT_TRUE(otherUser.tryRun());
}

TEST(SingleInstance, AnotherHomeFolderRunsACopyOfItsOwnTheSameFolderSpelledOtherwiseDoesNot)
{
    QTemporaryDir folder;
    const QString id = freshIdentifier();
    const QString home = folder.filePath("Verein Gartenfreunde");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QFile::link(home, folder.filePath("verknuepft")));
    SingleInstance first(id, "ANNA", home, folder.path());
    ASSERT_TRUE(first.tryRun());

    SingleInstance otherHome(id, "ANNA", folder.filePath("Verband"), folder.path());
    EXPECT_TRUE(otherHome.tryRun());
    EXPECT_NE(otherHome.lockFileName(), first.lockFileName());
    EXPECT_NE(otherHome.serverName(), first.serverName());

    for (const QString& spelling : {home + u'/', folder.filePath("verknuepft"),
                                    folder.filePath("Verband/../Verein Gartenfreunde")}) {
        SingleInstance same(id, "ANNA", spelling, folder.path());
        EXPECT_EQ(same.lockFileName(), first.lockFileName()) << qPrintable(spelling);
        EXPECT_FALSE(same.tryRun()) << qPrintable(spelling);
    }
}

TEST(SingleInstance, ACopyThatDoesNotAnswerIsReportedAsNotReached)
{
    QTemporaryDir folder;
    const QString id = freshIdentifier();
    const QString home = folder.filePath("home");
    SingleInstance first(id, "ANNA", home, folder.path());
    ASSERT_TRUE(first.tryRun());
    // The running copy's channel is gone (its listener closed): the lock alone remains.
    QLocalServer::removeServer(first.serverName());
    SingleInstance second(id, "ANNA", home, folder.path());
    EXPECT_FALSE(second.tryRun());
    EXPECT_FALSE(second.runningCopyReached());
    EXPECT_EQ(AlreadyRunningMessage, QStringLiteral("QEL läuft bereits für diesen Datenordner."));
}

TEST(SingleInstance, AfterTheFirstCopyEndedTheNextStartRuns)
{
    QTemporaryDir folder;
    const QString home = folder.filePath("home");
    const QString id = freshIdentifier();
    {
        SingleInstance first(id, "ANNA", home, folder.path());
        ASSERT_TRUE(first.tryRun());
    }
    SingleInstance next(id, "ANNA", home, folder.path());
    EXPECT_TRUE(next.tryRun());
}

TEST(SingleInstance, SecondProcessSignalsTheFirstAndEnds)
{
    QTemporaryDir folder;
    const QString home = folder.filePath("home");
    const QString id = freshIdentifier();
    SingleInstance first(id, "ANNA", home, folder.path());
    ASSERT_TRUE(first.tryRun());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });

    // This test program itself, running only the child's part below.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildKey, id);
    env.insert(kChildFolder, folder.path());
    env.insert(kChildHome, home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SingleInstanceChild.SecondStart"});
    ASSERT_TRUE(child.waitForStarted(10000));
    EXPECT_TRUE(waitForActivation(first, raised, 15000));
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

TEST(TerminationSignals, EndOfSessionRunsTheOrderlyClose)
{
    int closes = 0;
    {
        TerminationSignals termination([&] { ++closes; });
        ASSERT_TRUE(termination.install());
        ASSERT_EQ(std::raise(SIGTERM), 0);
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closes > 0)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    }
    EXPECT_EQ(closes, 1);
}

// The child process of the test above: a start while the parent's copy runs.
TEST(SingleInstanceChild, SecondStart)
{
    const QString id = qEnvironmentVariable(kChildKey);
    if (id.isEmpty())
        GTEST_SKIP() << "Nur als Kindprozess des Zwei-Prozess-Tests sinnvoll.";
    SingleInstance second(id, "ANNA", qEnvironmentVariable(kChildHome), qEnvironmentVariable(kChildFolder));
    EXPECT_FALSE(second.tryRun());
    EXPECT_TRUE(second.runningCopyReached());
}

} // namespace
} // namespace qel
