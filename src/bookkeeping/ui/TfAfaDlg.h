#pragma once

#include "foundation/core/Money.h"

#include <QDialog>

class QRadioButton;

namespace qel {

class AppContext;
class MoneyEdit;

// "Afa-Werte", titled with the asset's text: the book value before the depreciation, the
// proposed depreciation (editable, or rounded up or down to whole euros) and the new book value.
class TfAfaDlg : public QDialog {
    Q_OBJECT
public:
    TfAfaDlg(AppContext& context, const QString& assetText, Money bookValue, Money proposal, QWidget* parent = nullptr);

    // The depreciation taken (as shown when OK was pressed).
    Money amount() const;

    MoneyEdit* EBuchwert() const { return m_bookValue; }
    MoneyEdit* EAfa() const { return m_amount; }
    MoneyEdit* ENeuerBuchwert() const { return m_newValue; }
    QRadioButton* belassen() const { return m_keep; }
    QRadioButton* aufrunden() const { return m_up; }
    QRadioButton* abrunden() const { return m_down; }

    // Whole euros above a positive fraction; the amount itself without one.
    static Money roundedUp(Money amount);
    // Whole euros, the fraction cut toward zero.
    static Money roundedDown(Money amount);

private:
    void showNewValue();

    Money m_bookValueAmount;
    Money m_proposal;
    MoneyEdit* m_bookValue = nullptr;
    MoneyEdit* m_amount = nullptr;
    MoneyEdit* m_newValue = nullptr;
    QRadioButton* m_keep = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
};

} // namespace qel
