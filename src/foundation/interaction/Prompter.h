#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qel {

// Every message box, question, input box and file chooser of the program goes through
// this interface, so that tests can answer them (ScriptedPrompter) and the program shows
// real dialogs (QtPrompter). Texts are German and shown as given.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~Prompter() = default;

    virtual void information(const QString& text, const QString& caption = {}) = 0;
    virtual void warning(const QString& text, const QString& caption = {}) = 0;
    virtual void error(const QString& text, const QString& caption = {}) = 0;

    // Yes/No; returns Yes or No. defaultNo puts the focus on "Nein" for destructive questions.
    virtual Answer askYesNo(const QString& text, const QString& caption = {}, bool defaultNo = false) = 0;
    // Yes/No/Cancel; returns Yes, No or Cancel.
    virtual Answer askYesNoCancel(const QString& text, const QString& caption = {}) = 0;
    // OK/Cancel; returns Ok or Cancel.
    virtual Answer askOkCancel(const QString& text, const QString& caption = {}) = 0;

    // Input boxes: std::nullopt when the user cancelled.
    virtual std::optional<QString> askText(const QString& prompt, const QString& initial = {},
                                           const QString& caption = {}, bool secret = false) = 0;
    virtual std::optional<double> askNumber(const QString& prompt, double initial, int decimals = 2,
                                            const QString& caption = {}) = 0;
    virtual std::optional<QDate> askDate(const QString& prompt, const QDate& initial,
                                         const QString& caption = {}) = 0;

    // File choosers: filter as in QFileDialog ("CSV-Dateien (*.csv)"); std::nullopt when cancelled.
    virtual std::optional<QString> chooseOpenFile(const QString& caption, const QString& folder = {},
                                                  const QString& filter = {}) = 0;
    virtual std::optional<QStringList> chooseOpenFiles(const QString& caption, const QString& folder = {},
                                                       const QString& filter = {}) = 0;
    virtual std::optional<QString> chooseSaveFile(const QString& caption, const QString& suggested = {},
                                                  const QString& filter = {}) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& folder = {}) = 0;

    // Opens a document (a PDF, a text file) with the desktop's viewer; false when none opened
    // it. The caller tells the user.
    virtual bool openDocument(const QString& path);

    // Convenience: true only for Yes.
    bool confirm(const QString& text, const QString& caption = {}, bool defaultNo = false) {
        return askYesNo(text, caption, defaultNo) == Answer::Yes;
    }
};

// The program's prompter: set once in main() (a QtPrompter) and by tests (a ScriptedPrompter).
Prompter& prompter();
void setPrompter(Prompter* prompter);

// Installs a prompter for the lifetime of the object and restores the previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& p);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_previous;
};

} // namespace qel
