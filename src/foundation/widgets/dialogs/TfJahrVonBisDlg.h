#pragma once

#include <QDialog>

class QSpinBox;

namespace qel {

// "Eingabe Zeitraum" for a range of years: "von Jahr:" EVon and "bis Jahr:" EBis, both the
// current year at first. The caller may preset them and reads them after OK.
class TfJahrVonBisDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfJahrVonBisDlg(QWidget* parent = nullptr);

    QSpinBox* EVon() const { return m_von; }
    QSpinBox* EBis() const { return m_bis; }
    int von() const;
    int bis() const;

private:
    QSpinBox* m_von;
    QSpinBox* m_bis;
};

} // namespace qel
