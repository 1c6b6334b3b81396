#include "OwnTestServer.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace qel::test {

namespace {

QString testServerScript()
{
    return QStringLiteral(QEL_SOURCE_SCRIPTS_DIR "/start-test-server.sh");
}

// The lines NAME=value the script prints; empty after a failure, with the reason in `why`.
QMap<QString, QString> runServerScript(const QStringList& arguments, QString& why)
{
    QProcess script;
    script.start(testServerScript(), arguments);
    if (!script.waitForFinished(60000) || script.exitCode() != 0) {
        why = QStringLiteral("Test-Server nicht gestartet: ") + QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
        return {};
    }
    QMap<QString, QString> lines;
    for (const QString& line : QString::fromLocal8Bit(script.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            lines.insert(line.left(at), line.mid(at + 1).trimmed());
    }
    return lines;
}

// Gone, or left as a zombie for its new parent to collect.
bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

OwnTestServer::OwnTestServer()
{
    const QMap<QString, QString> lines = runServerScript({}, m_whyNot);
    if (lines.isEmpty())
        return;
    m_pid = lines.value(QStringLiteral("QEL_TEST_SERVER_PID")).toLongLong();
    m_address = lines.value(QStringLiteral("QEL_TEST_SERVER"));
    m_root = lines.value(QStringLiteral("QEL_TEST_SERVER_ROOT"));
    setEnvironment("QEL_TEST_SERVER", m_address);
    setEnvironment("QEL_TEST_SERVER_PASSWORD", lines.value(QStringLiteral("QEL_TEST_SERVER_PASSWORD")));
    setEnvironment("QEL_TEST_SERVER_ACCOUNT", lines.value(QStringLiteral("QEL_TEST_SERVER_ACCOUNT")));
}

OwnTestServer::~OwnTestServer()
{
    if (m_pid > 0) {
        thaw();
        stop();
    }
    if (!m_root.isEmpty() && m_root.startsWith(QDir::tempPath()))
        QDir(m_root).removeRecursively();
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->value)
            qputenv(it->name.constData(), *it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void OwnTestServer::setEnvironment(const char* name, const QString& value)
{
    m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

void OwnTestServer::freeze()
{
    ::kill(pid_t(m_pid), SIGSTOP);
}

void OwnTestServer::thaw()
{
    ::kill(pid_t(m_pid), SIGCONT);
}

void OwnTestServer::stop()
{
    ::kill(pid_t(m_pid), SIGKILL);
    for (int waited = 0; waited < 200 && !processGone(m_pid); ++waited)
        QThread::msleep(50);
}

bool OwnTestServer::restart()
{
    const QMap<QString, QString> lines =
        runServerScript({QStringLiteral("--again"), m_root, m_address.section(QLatin1Char('/'), 1)}, m_whyNot);
    m_pid = lines.value(QStringLiteral("QEL_TEST_SERVER_PID")).toLongLong();
    return m_pid > 0;
}

} // namespace qel::test
