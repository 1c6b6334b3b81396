/*
 * Builds the two password dialogs and the functions that show them modally. The first dialog is a
 * single masked entry. The second asks for a new password twice. DialogPasswordAsker wraps both
 * dialogs for callers that expect an asker. The two Check functions pass such an asker to
 * CheckPassword with the matching PasswordKind.
 */
#include "shell/ui/PasswordDialogs.h"

#include "foundation/interaction/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

namespace {

QLineEdit* maskedEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// "OK" and "Abbrechen" at the bottom right.
void addButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // QDialog::accept is virtual, so in TPasswordDlg2 the OK click runs its overriding accept with
    // the equality check first.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Paßwort-Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Paßwort eingeben:"), this));
    m_password = maskedEdit(this);
    // The fixed object name lets the entry be looked up by name.
    m_password->setObjectName(QStringLiteral("Password"));
    layout->addWidget(m_password);
    addButtons(this, layout, m_ok, m_cancel);
}

TPasswordDlg2::TPasswordDlg2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Paßwort-Eingabe"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_first = maskedEdit(this);
    m_second = maskedEdit(this);
    form->addRow(QStringLiteral("Neues Paßwort eingeben:"), m_first);
    form->addRow(QStringLiteral("Paßwort wiederholen:"), m_second);
    layout->addLayout(form);
    addButtons(this, layout, m_ok, m_cancel);
}

QString TPasswordDlg2::password() const
{
    // Only the first field is returned, because equality with the second is enforced in accept;
    // read it only after the dialog was accepted.
    return m_first->text();
}

void TPasswordDlg2::accept()
{
    if (m_first->text() != m_second->text()) {
        // On a mismatch the dialog stays open with both fields as typed, and the user can correct
        // them or cancel.
        prompter().error(QStringLiteral("Paßwörter sind nicht identisch! Keine Änderung möglich!"));
        return;
    }
    QDialog::accept();
}

QString DialogPasswordAsker::askPassword()
{
    TPasswordDlg dialog(m_parent);
    dialog.exec();
    return dialog.Password()->text();
}

std::optional<QString> DialogPasswordAsker::askNewPassword()
{
    TPasswordDlg2 dialog(m_parent);
    // Anything but Accepted gives nullopt, such as Abbrechen or closing the window. This lets the
    // caller tell a cancel from an empty new password.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

std::optional<QString> ShowPasswordDlg(QWidget* parent)
{
    TPasswordDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password()->text();
}

bool CheckProgramPassword(AppState& state, QWidget* parent)
{
    // The asker exists only for this one check, and its dialogs open over parent.
    DialogPasswordAsker asker(parent);
    return CheckPassword(state, PasswordKind::Program, asker);
}

bool CheckBookkeepingPassword(AppState& state, QWidget* parent)
{
    DialogPasswordAsker asker(parent);
    return CheckPassword(state, PasswordKind::Bookkeeping, asker);
}

} // namespace qel
