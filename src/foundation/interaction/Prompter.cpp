#include "foundation/interaction/Prompter.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <QtGlobal>

namespace qel {

namespace {

// Whether the desktop names a program for the file's type. The desktop's opener is started
// detached and reports nothing back, so a file no program takes would open silently nowhere.
// Where the desktop cannot be asked (no xdg-mime), the opener is left to try.
bool desktopOpens(const QString& path)
{
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForStarted(3000))
        return true;
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit)
        return true;
    return !QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty();
}

} // namespace

bool Prompter::openDocument(const QString& path)
{
    if (!desktopOpens(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

// Used until a prompter is set: it logs what would have been shown and declines every
// question, so that a program part run without one (a batch, a test) never waits for input.
class DecliningPrompter final : public Prompter {
public:
    void information(const QString& text, const QString&) override { qWarning("Information: %s", qUtf8Printable(text)); }
    void warning(const QString& text, const QString&) override { qWarning("Warnung: %s", qUtf8Printable(text)); }
    void error(const QString& text, const QString&) override { qWarning("Fehler: %s", qUtf8Printable(text)); }

    Answer askYesNo(const QString& text, const QString&, bool) override { return declined(text, Answer::No); }
    Answer askYesNoCancel(const QString& text, const QString&) override { return declined(text, Answer::Cancel); }
    Answer askOkCancel(const QString& text, const QString&) override { return declined(text, Answer::Cancel); }

    std::optional<QString> askText(const QString& prompt, const QString&, const QString&, bool) override
    {
        return declined<QString>(prompt);
    }
    std::optional<double> askNumber(const QString& prompt, double, int, const QString&) override
    {
        return declined<double>(prompt);
    }
    std::optional<QDate> askDate(const QString& prompt, const QDate&, const QString&) override
    {
        return declined<QDate>(prompt);
    }
    std::optional<QString> chooseOpenFile(const QString& caption, const QString&, const QString&) override
    {
        return declined<QString>(caption);
    }
    std::optional<QStringList> chooseOpenFiles(const QString& caption, const QString&, const QString&) override
    {
        return declined<QStringList>(caption);
    }
    std::optional<QString> chooseSaveFile(const QString& caption, const QString&, const QString&) override
    {
        return declined<QString>(caption);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString&) override
    {
        return declined<QString>(caption);
    }

private:
    static Answer declined(const QString& question, Answer answer)
    {
        qWarning("Abgelehnt (kein Dialog verfügbar): %s", qUtf8Printable(question));
        return answer;
    }
    template <typename T>
    static std::optional<T> declined(const QString& question)
    {
        qWarning("Abgelehnt (kein Dialog verfügbar): %s", qUtf8Printable(question));
        return std::nullopt;
    }
};

Prompter* g_prompter = nullptr;

} // namespace

Prompter& prompter()
{
    static DecliningPrompter fallback;
    return g_prompter ? *g_prompter : fallback;
}

void setPrompter(Prompter* prompter)
{
    g_prompter = prompter;
}

ScopedPrompter::ScopedPrompter(Prompter& p)
    : m_previous(g_prompter)
{
    g_prompter = &p;
}

ScopedPrompter::~ScopedPrompter()
{
    g_prompter = m_previous;
}

} // namespace qel
