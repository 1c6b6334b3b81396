/*
 * A modal editor for one remark, filled with the given text. text() returns the edited contents,
 * and the caller reads it after accept. Pressing Escape after a change asks before throwing the
 * edit away.
 */
#include "bookkeeping/ui/TfKommentar.h"

#include "foundation/forms/EscapeQuestion.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfKommentar::TfKommentar(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfKommentar"));
    setWindowTitle(QStringLiteral("Kommentar"));
    // The initial text is placed into the editor here, so the change check compares against it.
    m_text = new QPlainTextEdit(text);
    m_text->setObjectName(QStringLiteral("mBem"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(420, 260);
    // Runs after every field exists, so the escape check covers the text editor.
    EscapeQuestion::askOnChangedFields(*this);
}

QString TfKommentar::text() const
{
    // Returns the editor's current text whether or not the dialog was accepted; it is up to the
    // caller to check the result first.
    return m_text->toPlainText();
}

} // namespace qel
