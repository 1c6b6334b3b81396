// The program itself, started twice at once on two home folders under the offscreen platform:
// each copy gets its window and runs its start-up (its databases and the user's settings made
// below its own home folder); a further start on one of the homes ends at once, since the copy
// running there is brought to the front.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace qel {
namespace {

class ProgramCopy {
public:
    ProgramCopy(const QProcessEnvironment& common, const QString& home)
        : m_home(home)
    {
        QProcessEnvironment env = common;
        env.insert(QStringLiteral("QEL_HOME"), home);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QEL_PROGRAM_FILE), {});
    }
    ~ProgramCopy()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The end of the session: the program closes as the user would close it.
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The start-up ran from the shown window: the databases and the user's settings exist.
    bool started() const
    {
        return QFile::exists(m_home + QStringLiteral("/DB/QEL.FDB"))
               && QFile::exists(m_home + QStringLiteral("/user/VEqeluser.ini"));
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    QString m_home;
    QProcess m_process;
};

TEST(TwoHomes, TwoHomesStartedAtOnceEachGetAWindow)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // One user with one session: the same runtime folder, where the copies' locks lie.
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("anna")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("anna/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("anna/.local/share")));
    env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    QDir().mkpath(root.filePath(QStringLiteral("tmp")));

    const QString club = root.filePath(QStringLiteral("Verein"));
    const QString federation = root.filePath(QStringLiteral("Verband"));
    ProgramCopy first(env, club);
    ProgramCopy second(env, federation);
    ASSERT_TRUE(first.process().waitForStarted(10000));
    ASSERT_TRUE(second.process().waitForStarted(10000));

    // Patience for a loaded machine; both copies make their databases at the same time.
    const QDeadlineTimer patience(240000);
    while (!(first.started() && second.started()) && first.running() && second.running() && !patience.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(first.running()) << "exit " << first.process().exitCode() << ": " << first.output().toStdString();
    EXPECT_TRUE(second.running()) << "exit " << second.process().exitCode() << ": " << second.output().toStdString();
    EXPECT_TRUE(first.started());
    EXPECT_TRUE(second.started());
    // Each home keeps its user's files: nothing went to the user's common folder.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("anna/.config/qel/VEqeluser.ini"))));

    // A further start on the club's home brings that copy to the front and ends.
    ProgramCopy again(env, club);
    ASSERT_TRUE(again.process().waitForFinished(60000)) << again.output().toStdString();
    EXPECT_EQ(again.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.process().exitCode(), 0) << again.output().toStdString();
    EXPECT_TRUE(first.running());
}

} // namespace
} // namespace qel
