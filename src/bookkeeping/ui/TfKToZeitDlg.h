#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace qel {

class AppContext;
class DateEdit;

// "Zeitraum": the period of a bookkeeping evaluation within one business year. The caller may
// set aktJahr and show "Belegsummen" before showing it; after OK it reads dvon, dbis, aktJahr,
// sort and Belegsummen. OK makes the chosen year the program's business year.
class TfKToZeitDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfKToZeitDlg(AppContext& context, QWidget* parent = nullptr);

    int aktJahr = 0;
    QDate dvon;
    QDate dbis;
    QString sort = QStringLiteral("B");

    QSpinBox* EGJahr() const { return m_year; }
    QRadioButton* rbGeschaeftsjahr() const { return m_businessYear; }
    QRadioButton* rbMonat() const { return m_month; }
    QRadioButton* rbHalbjahr() const { return m_half; }
    QRadioButton* rbVonBis() const { return m_range; }
    QComboBox* cbMonat() const { return m_months; }
    QComboBox* cbHalbjahr() const { return m_halves; }
    DateEdit* EVon() const { return m_from; }
    DateEdit* EBis() const { return m_to; }
    QCheckBox* cbBelegsummen() const { return m_voucherSums; }
    QGroupBox* rgSort() const { return m_sortGroup; }
    QRadioButton* rbDatum() const { return m_byDate; }

    // Shows the year field's value from aktJahr (done when shown).
    void FormActivate();
    // OK: false (the dialog stays open, the message shown) for a period outside the year or a
    // date field whose text is no date.
    bool OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void kindChosen();

    AppContext& m_context;
    QSpinBox* m_year = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QRadioButton* m_businessYear = nullptr;
    QRadioButton* m_month = nullptr;
    QRadioButton* m_half = nullptr;
    QRadioButton* m_range = nullptr;
    QComboBox* m_months = nullptr;
    QComboBox* m_halves = nullptr;
    DateEdit* m_from = nullptr;
    DateEdit* m_to = nullptr;
    QCheckBox* m_voucherSums = nullptr;
    QGroupBox* m_sortGroup = nullptr;
    QRadioButton* m_byVoucher = nullptr;
    QRadioButton* m_byDate = nullptr;
};

} // namespace qel
