#pragma once

#include "shell/options/Passwords.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qel {

struct AppState;

// "Paßwort-Dialog": one masked edit `Password` with "OK" and "Abbrechen".
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    QLineEdit* Password() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// "Paßwort-Eingabe": the new password and its repetition. "OK" with two different entries
// shows "Paßwörter sind nicht identisch! Keine Änderung möglich!" and keeps the dialog open.
class TPasswordDlg2 : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg2(QWidget* parent = nullptr);

    QLineEdit* newPasswordEdit() const { return m_first; }
    QLineEdit* repeatEdit() const { return m_second; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString password() const;

public slots:
    void accept() override;

private:
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The password questions shown as the two dialogs, modal over the parent.
class DialogPasswordAsker final : public PasswordAsker {
public:
    explicit DialogPasswordAsker(QWidget* parent = nullptr) : m_parent(parent) {}
    QString askPassword() override;
    std::optional<QString> askNewPassword() override;

private:
    QWidget* m_parent;
};

// The "Paßwort-Dialog" alone, modal over the parent: the text entered with "OK", std::nullopt
// after "Abbrechen". For callers that compare the entry themselves.
std::optional<QString> ShowPasswordDlg(QWidget* parent = nullptr);

// The start-up's question for the program password (settings X$1 read into state.PW1 by
// ReadPasswordHashes): false after a wrong entry, and the program must end.
bool CheckProgramPassword(AppState& state, QWidget* parent = nullptr);
// The same before the bookkeeping is opened (X$2, state.PWf / PWfi).
bool CheckBookkeepingPassword(AppState& state, QWidget* parent = nullptr);

} // namespace qel
