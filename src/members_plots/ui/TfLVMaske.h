#pragma once

#include "billing/InsurancePremium.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qel {

class AppContext;
class FormBinding;
class MoneyEdit;
class RecordSet;

// "Laubenversicherung": one garden-house insurance row of a plot and year (T_PARZ_LAUBENVERS),
// the current row of the opener's grid. In the club's simple mode (E) it shows the insured sum
// of the whole garden house; in the detailed mode the insured values of each part with the
// premium that follows from the conditions of the chosen insurance and year (computed here
// for display, as the charges compute it). Glass and additional insurances that are not
// graded by steps show a check box instead of a value. "Speichern" posts the row (a refused
// post keeps the dialog open with the input); the cancel button drops the edit.
class TfLVMaske : public QDialog {
    Q_OBJECT
public:
    TfLVMaske(AppContext& context, RecordSet& row, int aIDVE, qint64 aIDPZ, int JAHR, QWidget* parent = nullptr);
    ~TfLVMaske() override;

    // The activation: the mode, the row into edit, the insurances of the club, the premium.
    void FormActivate();

    const QString& LV_Modus() const { return m_mode; }
    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;
    QComboBox* insuranceBox() const { return m_insurance; }
    QCheckBox* glassBox() const { return m_glassBox; }
    QCheckBox* extraBox(int n) const { return m_extraBoxes.at(size_t(n - 1)); }
    QGroupBox* simplePanel() const { return m_simple; }
    QGroupBox* detailedPanel() const { return m_detailed; }
    // "Gesamtbeitrag:" as shown.
    QString totalText() const;
    // The column "Beitrag" of a part (0 base, 1 building, 2 contents, 3 greenhouse, 4 glass,
    // 5..8 the additional insurances).
    QString partText(int part) const;
    const InsurancePremium& premium() const { return m_premium; }

public slots:
    bool SpeichernClick();
    void AbbrechenClick();
    // Computes and shows the premium from what the row holds now.
    void Calc();

protected:
    void reject() override;

private:
    struct Conditions {
        InsuranceConditions values;
        int year = 0;
        std::array<QString, 4> names;
    };
    void buildUi();
    void loadInsurances();
    void takeConditions();
    void showFlatParts();
    void setGlassFlag();

    AppContext& m_context;
    RecordSet& m_row;
    int m_idVe;
    qint64 m_idPz;
    int m_year;
    QString m_mode = QStringLiteral("D");
    std::unique_ptr<FormBinding> m_binding;
    QHash<int, Conditions> m_conditions;
    Conditions m_current;
    InsurancePremium m_premium;
    bool ok = false;
    bool oncalc = false;
    QComboBox* m_insurance = nullptr;
    QGroupBox* m_simple = nullptr;
    QGroupBox* m_detailed = nullptr;
    MoneyEdit* m_glassValue = nullptr;
    QCheckBox* m_glassBox = nullptr;
    std::array<MoneyEdit*, 4> m_extraValues{};
    std::array<QCheckBox*, 4> m_extraBoxes{};
    std::array<QLabel*, 4> m_extraCaptions{};
    std::array<QLabel*, 9> m_parts{};
    std::array<QLabel*, 9> m_steps{};
    std::array<QLabel*, 9> m_premiums{};
    QLabel* m_total = nullptr;
};

} // namespace qel
