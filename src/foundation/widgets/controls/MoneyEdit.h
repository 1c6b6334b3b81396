#pragma once

#include "foundation/core/Money.h"

#include <QLineEdit>

#include <optional>

namespace qel {

// An amount edit in German format: shows "1.234,56" (thousands points, decimal comma, the
// set decimals) and reads what every amount input reads (parseMoneyInput: "1234,5",
// "1.234,56", "1.234" as 1234, "-7"). The value is exact (Money, never double); an empty text
// is no value. Leaving the edit shows the amount formatted again; a text that is no amount
// (or too large for the field) stays as typed, hasValidInput() is false and inputError()
// says why. An amount with more decimals than set shows them all (up to four).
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
    // Why the text is no amount (empty while it is one or empty).
    QString inputError() const;
    // Digits before the comma the field takes (NUMERIC(9,2): 7; default 14).
    void setMaxWholeDigits(int digits) { m_maxWholeDigits = digits; }

signals:
    // The user changed the text (not emitted by setMoney).
    void moneyEdited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reformat();
    int m_decimals = 2;
    int m_maxWholeDigits = 14;
};

} // namespace qel
