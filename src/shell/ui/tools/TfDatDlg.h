#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace qel {

class DateEdit;

// "Datums-Dialog": one date with a title above it; OK (default) and "Abbrechen". The date
// starts as today; an empty date shows blank, not as a date.
class TfDatDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfDatDlg(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // A null date shows the edit empty.
    void setDate(const QDate& date);
    // The date shown; null when the edit is empty.
    QDate date() const;

    QLabel* titleLabel() const { return m_label; }
    DateEdit* dateEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // OK with a text that is no date names the error and stays open at the field.
    void accept() override;

private:
    QLabel* m_label = nullptr;
    DateEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qel
