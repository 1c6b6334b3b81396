#pragma once

#include "bookkeeping/Assets.h"
#include "foundation/core/Money.h"

#include <QDialog>

class QRadioButton;

namespace qel {

class AppContext;
class MoneyEdit;

// "Afa-Werte", titled with the asset's text: the book value before the depreciation, the
// proposed depreciation (editable, or rounded up or down to whole euros) and the new book value.
// Rounding up never goes past the book value down to the memo value; OK refuses 0,00 (a zero pair
// would block the year's real depreciation), an amount below 0 or above it, and keeps the dialog
// open.
class TfAfaDlg : public QDialog {
    Q_OBJECT
public:
    TfAfaDlg(AppContext& context, const Asset& asset, Money proposal, QWidget* parent = nullptr);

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
    // OK: the amount taken when the asset can take it, else its refusal and the dialog stays.
    void OKClick();
    // Whole euros, the fraction cut toward zero.
    static Money roundedDown(Money amount);

private:
    void showNewValue();

    AppContext& m_context;
    Asset m_asset;
    Money m_proposal;
    MoneyEdit* m_bookValue = nullptr;
    MoneyEdit* m_amount = nullptr;
    MoneyEdit* m_newValue = nullptr;
    QRadioButton* m_keep = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
};

} // namespace qel
