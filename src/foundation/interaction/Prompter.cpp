#include "foundation/interaction/Prompter.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtGlobal>

namespace qel {

bool Prompter::openDocument(const QString& path)
{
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
