#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

// "Inhalt Mail": subject, text and up to four extra files of an invoice mail run. While
// "Adressbeispiel" is held down the text shows with the placeholders replaced for the list's
// current invoice; released, it shows the text as typed again.
class TfMailtext : public QDialog {
    Q_OBJECT
public:
    // `example` replaces the placeholders of a text for the current invoice.
    TfMailtext(std::function<QString(const QString&)> example, QWidget* parent = nullptr);

    QLineEdit* ESubject() const { return m_subject; }
    QPlainTextEdit* EText() const { return m_text; }
    QLineEdit* AF(int n) const { return m_files.at(size_t(n - 1)); }
    QPushButton* btAdressbeispiel() const { return m_example; }
    QPushButton* btSenden() const { return m_send; }

    // The four file names without double quotes, empty ones included.
    QStringList attachments() const;

private:
    void showExample();
    void showTyped();

    std::function<QString(const QString&)> m_substitute;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
    std::array<QLineEdit*, 4> m_files{};
    QPushButton* m_example = nullptr;
    QPushButton* m_send = nullptr;
    QString m_typed;
    bool m_showingExample = false;
};

} // namespace qel
