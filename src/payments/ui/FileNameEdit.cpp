/*
 * Combines a line edit with a "…" button. The button opens the prompter's save-file chooser,
 * seeded with the current trimmed name, and a chosen name replaces the text.
 */
#include "payments/ui/FileNameEdit.h"

#include "foundation/interaction/Prompter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qel {

FileNameEdit::FileNameEdit(Prompter& prompter, const QString& caption, const QString& filter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter), m_caption(caption), m_filter(filter), m_edit(new QLineEdit(this)),
      m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    m_button->setText(QStringLiteral("…"));
    m_button->setToolTip(QStringLiteral("Datei wählen"));
    connect(m_button, &QToolButton::clicked, this, &FileNameEdit::choose);
    // With the edit as focus proxy, focusing the widget puts the cursor in the text field.
    setFocusProxy(m_edit);
}

QString FileNameEdit::fileName() const
{
    // Surrounding blanks are dropped, both for callers and for the chooser's starting name.
    return m_edit->text().trimmed();
}

void FileNameEdit::setFileName(const QString& name)
{
    m_edit->setText(name);
}

// If the chooser returns nothing, the typed name stays as it was.
void FileNameEdit::choose()
{
    if (const std::optional<QString> chosen = m_prompter.chooseSaveFile(m_caption, fileName(), m_filter))
        setFileName(*chosen);
}

} // namespace qel
