#pragma once

#include "foundation/core/Money.h"

#include <QLineEdit>

#include <optional>

namespace qel {

// An amount edit in German format: shows "1.234,56" (thousands points, decimal comma, the
// set decimals) and reads what Money::parse reads ("1234,5", "1.234,56", "-7"). The value is
// exact (Money, never double); an empty text is no value. Leaving the edit shows the amount
// formatted again; a text that is no amount stays as typed and hasValidInput() is false.
// An amount with more decimals than set shows them all (up to four), so nothing is hidden.
// A German text without a comma whose points group the digits by three ("1.234") is read as
// thousands; otherwise a single point is a decimal point ("12.5").
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    // Decimals shown (0..4, default 2); more typed decimals are kept up to four.
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }

    // The amount typed or set; std::nullopt for an empty text or one that is no amount.
    std::optional<Money> money() const;
    // Shows the amount formatted (std::nullopt: empty).
    void setMoney(std::optional<Money> money);
    // False while the text is neither empty nor an amount.
    bool hasValidInput() const;

signals:
    // The user changed the text (not emitted by setMoney).
    void moneyEdited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reformat();
    int m_decimals = 2;
};

} // namespace qel
