/*
 * Declares the Qt implementation of Prompter, which overrides the interface's message, question,
 * input and file-choice prompts. It keeps only the widget its dialogs should belong to. That
 * widget is held weakly, so the prompter may outlive it, and dialogParent resolves it anew on each
 * call.
 */
#pragma once

#include "foundation/interaction/Prompter.h"

#include <QPointer>

class QWidget;

namespace qel {

// The program's prompter: real dialogs with German buttons. Captions default to the
// application's name. Dialogs are modal to the given parent, or else to the active window.
class QtPrompter final : public Prompter {
public:
    // A null parent, the default, makes each dialog belong to whichever window is active when it
    // opens.
    explicit QtPrompter(QWidget* parent = nullptr);

    void information(const QString& text, const QString& caption = {}) override;
    void warning(const QString& text, const QString& caption = {}) override;
    void error(const QString& text, const QString& caption = {}) override;

    Answer askYesNo(const QString& text, const QString& caption = {}, bool defaultNo = false) override;
    Answer askYesNoCancel(const QString& text, const QString& caption = {}) override;
    Answer askOkCancel(const QString& text, const QString& caption = {}) override;

    std::optional<QString> askText(const QString& prompt, const QString& initial = {},
                                   const QString& caption = {}, bool secret = false) override;
    std::optional<double> askNumber(const QString& prompt, double initial, int decimals = 2,
                                    const QString& caption = {}) override;
    std::optional<QDate> askDate(const QString& prompt, const QDate& initial,
                                 const QString& caption = {}) override;

    std::optional<QString> chooseOpenFile(const QString& caption, const QString& folder = {},
                                          const QString& filter = {}) override;
    std::optional<QStringList> chooseOpenFiles(const QString& caption, const QString& folder = {},
                                               const QString& filter = {}) override;
    std::optional<QString> chooseSaveFile(const QString& caption, const QString& suggested = {},
                                          const QString& filter = {}) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder = {}) override;

private:
    // Called once per dialog, so a parent destroyed in the meantime is never used.
    QWidget* dialogParent() const;

    // QPointer resets itself to null when the widget is deleted, and dialogParent checks for that
    // before falling back.
    QPointer<QWidget> m_parent;
};

} // namespace qel
