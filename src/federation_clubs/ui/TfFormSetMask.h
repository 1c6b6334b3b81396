#pragma once

#include "federation_clubs/FormSets.h"
#include "foundation/forms/RecordForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qel {

class DateEdit;
class TfrmRTEditor;

// "Formular-Definition": one invoice form set (a row of the form-set grid's dataset):
// name, type, the sender block as rich text, title, reference code, header, footer,
// payment-term and direct-debit texts, due date in days or as a date, the logo and, for a
// club, the sender line of the address window. Named TfVBFMask for the federation's sets,
// TfVEFMask for a club's; a form without pages.
//
// The type sets the report that prints the set (FORMFILE). Days and a fixed due date exclude
// each other: setting one clears the other, and a row with both is refused at OK. Leaving
// the footer trims its empty lines. OK takes the editor's sender text and posts the row (it
// stays open with the message when that fails); "Abbrechen" drops the edit.
class TfFormSetMask : public RecordForm {
    Q_OBJECT
public:
    TfFormSetMask(FormSetLevel level, AppContext& context, RecordSet& sets, QWidget* parent = nullptr);

    // Activation: row into edit, the sender text into the editor.
    void FormActivate();

    FormSetLevel level() const { return m_level; }
    TfrmRTEditor* senderEditor() const { return m_sender; }
    QComboBox* typeBox() const { return m_type; }
    QSpinBox* daysEdit() const { return m_days; }
    DateEdit* dateEdit() const { return m_date; }
    QPlainTextEdit* footerEdit() const { return m_footer; }
    QLabel* logoView() const { return m_logo; }

public slots:
    // The user chose a type.
    void chooseType(int index);
    // Leaving the days field, the date field and the footer.
    void leaveDays();
    void leaveDate();
    void leaveFooter();
    // "Laden" and "Löschen" of the logo.
    void loadLogo();
    void clearLogo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool okClicked();
    void showLogo();

    FormSetLevel m_level;
    RecordSet& m_sets;
    TfrmRTEditor* m_sender = nullptr;
    QComboBox* m_type = nullptr;
    QSpinBox* m_days = nullptr;
    DateEdit* m_date = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QLabel* m_logo = nullptr;
};

} // namespace qel
