#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QSpinBox;

namespace qel {

// "Auswahl Jahr": asks for one year. The year edit starts at the current year and the prompt
// at "Bitte geben Sie ein Jahr ein:"; a caller may set both before showing the dialog:
//
//     TfJahrDlg dlg(this);
//     dlg.setTitel("Kopiere nach Jahr:");
//     dlg.EJahr()->setValue(shownYear + 1);
//     if (dlg.exec() == QDialog::Accepted) use(dlg.jahr());
//
// Showing puts the prompt into the label and resets jahr() to 0; closing (either button)
// sets jahr() to the edit's value. Use it only after OK.
class TfJahrDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfJahrDlg(QWidget* parent = nullptr);

    void setTitel(const QString& titel) { m_titel = titel; }
    const QString& titel() const { return m_titel; }
    int jahr() const { return m_jahr; }
    QSpinBox* EJahr() const { return m_edit; }
    QLabel* promptLabel() const { return m_prompt; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_titel;
    int m_jahr = 0;
    QLabel* m_prompt;
    QSpinBox* m_edit;
};

} // namespace qel
