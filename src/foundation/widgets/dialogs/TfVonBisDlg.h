#pragma once

#include <QDate>
#include <QDialog>


namespace qel {

class DateEdit;

// "Eingabe Zeitraum" for a range of dates: "von:" EVon and "bis:" EBis, both today at first
// (never empty). The caller may preset them (1 January to today, say) and reads them after OK.
class TfVonBisDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfVonBisDlg(QWidget* parent = nullptr);

    DateEdit* EVon() const { return m_von; }
    DateEdit* EBis() const { return m_bis; }
    QDate von() const;
    QDate bis() const;

    // OK with a text that is no date names the error and stays open at that field.
    void accept() override;

private:
    DateEdit* m_von;
    DateEdit* m_bis;
};

} // namespace qel
