#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class TDM_QEL_SEL;
class TfrmOkCancel;

// Asks which invoice or reminder form to print with: the name can be typed or chosen from
// the sender's forms through the picker (a club's, or the federation's for the key 0). On OK
// the print takes the text of EReformname.
class TfReformAuswahl : public QDialog {
    Q_OBJECT
public:
    // `pickers` may be null (the name can then only be typed).
    explicit TfReformAuswahl(TDM_QEL_SEL* pickers, QWidget* parent = nullptr);

    QString Formularart = QStringLiteral("R"); // "M" reminder forms, otherwise invoice forms
    int IDf = 0;                               // the club whose forms are offered; 0 the federation

    QLineEdit* EReformname() const { return m_name; }
    QLabel* label() const { return m_label; }
    QPushButton* chooseButton() const { return m_choose; }

    // Sets the captions for the kind (done on show).
    void FormShow();

public slots:
    // "Empfänger auswählen": the picker's choice replaces the name; a cancel keeps it.
    void chooseForm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM_QEL_SEL* m_pickers;
    QLabel* m_label;
    QLineEdit* m_name;
    QPushButton* m_choose;
    TfrmOkCancel* m_buttons;
};

// The report module's form choice: the name given with OK (empty when none was given),
// std::nullopt when cancelled.
std::optional<QString> Choose_Formular(TDM_QEL_SEL* pickers, int id, const QString& kind, QWidget* parent = nullptr);

} // namespace qel
