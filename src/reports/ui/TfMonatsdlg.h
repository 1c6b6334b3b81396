#pragma once

#include <QDialog>

class QComboBox;

namespace qel {

// "Auswahl Monat": asks for one month of the monthly lists (newspaper subscriptions, lease
// payments). "Monat:" offers "Januar" to "Dezember", preset to the current month; OK and
// "Abbrechen". When the dialog closes, monat() is the chosen month 1..12 (0 when the box
// shows no month). Use it only after OK.
class TfMonatsdlg : public QDialog {
    Q_OBJECT
public:
    explicit TfMonatsdlg(QWidget* parent = nullptr);

    int monat() const { return m_monat; }
    QComboBox* MonatBox() const { return m_box; }

    // The German names of the months, January first.
    static QStringList monthNames();

    void done(int result) override;

private:
    QComboBox* m_box;
    int m_monat = 0;
};

// Shows the dialog modally: the chosen month, or 0 when it was not confirmed with OK.
int ChooseMonth(QWidget* parent = nullptr);

} // namespace qel
