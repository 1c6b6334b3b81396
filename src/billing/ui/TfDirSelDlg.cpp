/*
 * Lets the user type or browse for a folder. Directory is the value passed in and out: each show
 * copies it into the edit line with native separators, OK stores the trimmed text back, and Cancel
 * leaves it unchanged.
 */
#include "billing/ui/TfDirSelDlg.h"

#include "foundation/interaction/Prompter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfDirSelDlg::TfDirSelDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fDirSelDlg"));
    setWindowTitle(QStringLiteral("Verzeichnis wählen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte Verzeichnis wählen:"), this));
    auto* row = new QHBoxLayout;
    m_dir = new QLineEdit(this);
    m_dir->setObjectName(QStringLiteral("EDir"));
    m_dir->setMinimumWidth(420);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    row->addWidget(m_dir, 1);
    row->addWidget(choose);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    connect(choose, &QPushButton::clicked, this, [this] { browse(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The text is trimmed, but its separators stay as shown, which is the native form.
        Directory = m_dir->text().trimmed();
        accept();
    });
}

void TfDirSelDlg::showEvent(QShowEvent* event)
{
    // This runs on every show, so a caller can set Directory before exec and find it in the edit
    // line.
    m_dir->setText(QDir::toNativeSeparators(Directory));
    QDialog::showEvent(event);
}

void TfDirSelDlg::browse()
{
    // Browsing starts from the folder currently typed. Cancelling the chooser leaves the text as
    // it is.
    if (const std::optional<QString> folder = prompter().chooseFolder(windowTitle(), m_dir->text()))
        m_dir->setText(*folder);
}

} // namespace qel
