/*
 * Hosts the rich-text editor frame as a window of its own. showText() loads a file, or the given
 * lines, into the editor and sets the title. closeEvent() lets the editor's save question decide
 * whether the window closes.
 */
#include "reports/ui/TfRichTextWindow.h"

#include "reports/ui/TfrmRTEditor.h"

#include <QCloseEvent>
#include <QDir>
#include <QVBoxLayout>

namespace qel {

TfRichTextWindow::TfRichTextWindow(QWidget* parent) : QWidget(parent), m_editor(new TfrmRTEditor(this))
{
    setObjectName(QStringLiteral("TfRichTextWindow"));
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    resize(760, 560);
}

void TfRichTextWindow::showText(const QString& extension, const QString& fileName, const QString& folder,
                                const QString& title, const QStringList* lines)
{
    // An empty extension defaults to "RTF" for the save dialog.
    const QString ext = extension.isEmpty() ? QStringLiteral("RTF") : extension;
    // Given lines take precedence over a file name; the name is then only proposed when saving.
    // The lines are joined with '\n'.
    if (lines || fileName.isEmpty()) {
        // The save dialog proposes the name the caller gave.
        m_editor->SetFileData(ext, fileName, {}, folder);
        m_editor->setContent(lines ? lines->join(u'\n') : QString());
    } else {
        m_editor->SetFileData(ext, {}, {}, folder);
        // LoadFile throws Error for an unreadable file, and that goes to the caller.
        m_editor->LoadFile(QDir(folder).filePath(fileName));
    }
    setWindowTitle(title.isEmpty() ? QStringLiteral("Text bearbeiten") : title);
}

void TfRichTextWindow::closeEvent(QCloseEvent* event)
{
    if (!m_editor->CheckFileSave()) {
        // Ignoring the event keeps the window open when the user cancels or the save fails.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace qel
