#include "reports/serial/WordProcessor.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/util/StringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace qel {

WordProcessorSettings ReadWordProcessorSettings(const TStorage& vars, const AppState& state)
{
    WordProcessorSettings s;
    s.program = TrimBlanksRight(vars.readString(Settings::WORDPROC));
    s.templateType = TrimBlanksRight(vars.readString(Settings::SBVORLAGE));
    s.templateFolder = TrimBlanksRight(vars.readString(Settings::DOTDIR));
    if (s.templateFolder.isEmpty())
        s.templateFolder = state.paths.UserAppDataDir;
    if (!s.templateFolder.isEmpty() && !s.templateFolder.endsWith(QLatin1Char('/')))
        s.templateFolder += QLatin1Char('/');
    return s;
}

QString TemplatePattern(const QString& templateType)
{
    const qsizetype dot = templateType.indexOf(QLatin1Char('.'));
    const QString type = dot < 0 ? QString() : TrimBlanksRight(templateType.mid(dot));
    return QLatin1Char('*') + (type.isEmpty() ? QStringLiteral(".*") : type);
}

QString TemplateFilter(const QString& templateType)
{
    // Both spellings, so that a file system and a dialog that compare names by case find
    // brief.dot and BRIEF.DOT alike.
    const QString pattern = TemplatePattern(templateType);
    QStringList patterns{pattern.toUpper(), pattern.toLower()};
    patterns.removeDuplicates();
    return QStringLiteral("Serienbrief-Vorlagen (%1)").arg(patterns.join(u' '));
}

QString DefaultAddressFile(const QString& templateFolder)
{
    return templateFolder + QStringLiteral("MergeDat.txt");
}

QString EffectiveWordProcessor(const QString& program)
{
    const QString name = program.trimmed();
    if (name.compare(QStringLiteral("WINWORD"), Qt::CaseInsensitive) == 0
        && QStandardPaths::findExecutable(name).isEmpty())
        return QStringLiteral("xdg-open");
    return program;
}

QString WordProcessorFailure(const QString& program, const std::optional<QString>& templateFile,
                             const QString& addressFile, const QString& ending)
{
    const bool chosen = templateFile && !templateFile->isEmpty();
    return QStringLiteral("Der Textprozessor %1 konnte %2 nicht öffnen (%3).\n"
                          "Bitte öffnen Sie die Dateien selbst:\nVorlage: %4\nAdressdatei: %5")
        .arg(program, chosen ? QStringLiteral("die Vorlage") : QStringLiteral("die Adressdatei"), ending,
             chosen ? QDir::toNativeSeparators(*templateFile) : QStringLiteral("keine gewählt"),
             QDir::toNativeSeparators(addressFile));
}

namespace {

// Watches a started word processor without blocking: an end with an error within its first
// seconds is told through `failed`; a later end is only collected, so that no finished process
// is left behind. Owned by the application: the program itself is never stopped.
class WordProcessorWatch final : public QObject {
public:
    WordProcessorWatch(pid_t pid, QObject* receiver, std::function<void(const QString&)> failed,
                       std::function<QString(const QString&)> message)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_receiver(receiver), m_failed(std::move(failed)),
          m_message(std::move(message))
    {
        setObjectName(QStringLiteral("WordProcessorWatch"));
        m_since.start();
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, &WordProcessorWatch::poll);
        m_timer.start();
    }

private:
    void poll()
    {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        const bool early = m_since.elapsed() < WordProcessorWatchSeconds * 1000;
        if (ended == 0) {
            if (!early)
                m_timer.setInterval(2000); // running: only collected when it ends
            return;
        }
        m_timer.stop();
        if (ended == m_pid && early && m_failed && m_receiver) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                m_failed(m_message(QStringLiteral("Status %1").arg(WEXITSTATUS(status))));
            else if (WIFSIGNALED(status))
                m_failed(m_message(QStringLiteral("Signal %1").arg(WTERMSIG(status))));
        }
        deleteLater();
    }

    pid_t m_pid;
    QPointer<QObject> m_receiver;
    std::function<void(const QString&)> m_failed;
    std::function<QString(const QString&)> m_message;
    QElapsedTimer m_since;
    QTimer m_timer;
};

// Starts the program as a child in a session of its own (as a detached start would), with
// the arguments as they are; errno-like code on failure, 0 on success.
int spawnProgram(const QString& program, const QStringList& arguments, pid_t& pid)
{
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        texts.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return result;
}

} // namespace

void StartWordProcessor(const QString& program, const std::optional<QString>& templateFile,
                        const QString& addressFile, QObject* receiver, std::function<void(const QString&)> failed)
{
    if (program.trimmed().isEmpty())
        throw Error(QStringLiteral("Kein Textprozessor definiert (s.Einstellungen->Sonstiges)"));
    const QString started = EffectiveWordProcessor(program);
    const QString document = templateFile && !templateFile->isEmpty() ? *templateFile : addressFile;
    QStringList arguments;
    if (!document.isEmpty())
        arguments << QDir::toNativeSeparators(document);
    pid_t pid = 0;
    if (spawnProgram(started, arguments, pid) != 0)
        throw Error(QStringLiteral("Der Textprozessor %1 konnte nicht gestartet werden.").arg(started));
    if (!QCoreApplication::instance())
        return;
    new WordProcessorWatch(pid, receiver, std::move(failed), [started, templateFile, addressFile](const QString& ending) {
        return WordProcessorFailure(started, templateFile, addressFile, ending);
    });
}

} // namespace qel
