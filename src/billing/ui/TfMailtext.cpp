/*
 * Collects subject, body and up to four attachment paths for an invoice mail run. The
 * "Adressbeispiel" button swaps the body: on press, showExample saves the typed text and shows the
 * substituted version read-only; on release, showTyped puts the saved text back. The
 * m_showingExample flag keeps press and release paired, so a second press or a stray release
 * changes nothing. attachments reads the four file fields after the dialog returns.
 */
#include "billing/ui/TfMailtext.h"

#include "foundation/forms/EscapeQuestion.h"
#include "foundation/interaction/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfMailtext::TfMailtext(std::function<QString(const QString&)> example, QWidget* parent)
    : QDialog(parent), m_substitute(std::move(example))
{
    setObjectName(QStringLiteral("fMailtext"));
    setWindowTitle(QStringLiteral("Inhalt Mail"));
    auto* layout = new QVBoxLayout(this);
    auto* subjectRow = new QFormLayout;
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("ESubject"));
    subjectRow->addRow(QStringLiteral("Betreff:"), m_subject);
    layout->addLayout(subjectRow);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("EText"));
    m_text->setMinimumSize(560, 220);
    layout->addWidget(m_text, 1);
    layout->addWidget(new QLabel(QStringLiteral("eventuelle Dateianhänge:"), this));
    auto* files = new QFormLayout;
    for (int n = 1; n <= 4; ++n) {
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("AF%1").arg(n));
        auto* choose = new QPushButton(QStringLiteral("..."), this);
        row->addWidget(edit, 1);
        row->addWidget(choose);
        files->addRow(QStringLiteral("Datei %1:").arg(n), row);
        // Slot n is stored at index n - 1, the same mapping AF(n) uses.
        m_files[size_t(n - 1)] = edit;
        // The chooser starts from the field's current text; when it returns no file, the field
        // keeps its text.
        connect(choose, &QPushButton::clicked, this, [edit] {
            if (const std::optional<QString> file = prompter().chooseOpenFile(QStringLiteral("Dateianhang"), edit->text()))
                edit->setText(*file);
        });
    }
    layout->addLayout(files);
    auto* buttons = new QHBoxLayout;
    m_example = new QPushButton(QStringLiteral("Adressbeispiel"), this);
    m_send = new QPushButton(QStringLiteral("Senden"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_send->setDefault(true);
    buttons->addWidget(m_example);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Pressed and released rather than clicked, so the example shows only while the button is held
    // down.
    connect(m_example, &QPushButton::pressed, this, [this] { showExample(); });
    connect(m_example, &QPushButton::released, this, [this] { showTyped(); });
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapeQuestion::askOnChangedFields(*this);
}

void TfMailtext::showExample()
{
    // Without a substitution function the button does nothing, and a repeated press doesn't
    // overwrite the saved text with the example.
    if (m_showingExample || !m_substitute)
        return;
    m_typed = m_text->toPlainText();
    m_showingExample = true;
    // Read-only, because anything typed into the example would be thrown away when showTyped
    // restores the saved text.
    m_text->setReadOnly(true);
    m_text->setPlainText(m_substitute(m_typed));
}

void TfMailtext::showTyped()
{
    if (!m_showingExample)
        return;
    // The text saved on press comes back, so what was typed before the press survives the example.
    m_text->setPlainText(m_typed);
    m_text->setReadOnly(false);
    m_showingExample = false;
}

QStringList TfMailtext::attachments() const
{
    QStringList files;
    for (QLineEdit* edit : m_files)
        files << edit->text().remove(u'"').trimmed();
    return files;
}

} // namespace qel
