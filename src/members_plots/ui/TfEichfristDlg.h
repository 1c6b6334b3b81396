#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;

// "Ablauf Eichfrist berechnen": the calibration year and a calibration period of the meter
// classes of the kind (typ W or E); `Ende()` is the last year of validity (0 without a
// period). "Übernehmen" accepts.
class TfEichfristDlg : public QDialog {
    Q_OBJECT
public:
    TfEichfristDlg(AppContext& context, QChar typ, int calibrationYear, QWidget* parent = nullptr);

    int Ende() const;
    int calibrationYear() const;
    QComboBox* periodBox() const { return m_period; }
    QLineEdit* yearEdit() const { return m_year; }
    QPushButton* takeButton() const { return m_take; }

private:
    QLineEdit* m_year = nullptr;
    QComboBox* m_period = nullptr;
    QPushButton* m_take = nullptr;
};

} // namespace qel
