/*
 * Implements the amount field. Reading always goes through parseMoneyInput with the field's
 * whole-digit limit, and writing goes through setMoney. reformat runs on editingFinished, on focus
 * loss and when the decimals change, and it only rewrites text that reads as an amount.
 */
#include "foundation/widgets/controls/MoneyEdit.h"

#include "foundation/core/NumberInput.h"
#include "foundation/grid/DisplayFormat.h"

#include <algorithm>

namespace qel {

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes only from the user, so setMoney's setText never emits moneyEdited.
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::moneyEdited);
    connect(this, &QLineEdit::editingFinished, this, &MoneyEdit::reformat);
}

void MoneyEdit::setDecimals(int decimals)
{
    // Out-of-range values are clamped, for example 6 becomes 4, and the shown text is reformatted
    // at once.
    m_decimals = std::clamp(decimals, 0, 4);
    reformat();
}

std::optional<Money> MoneyEdit::money() const
{
    return parseMoneyInput(text(), nullptr, m_maxWholeDigits);
}

QString MoneyEdit::inputError() const
{
    QString error;
    parseMoneyInput(text(), &error, m_maxWholeDigits);
    return error;
}

bool MoneyEdit::hasValidInput() const
{
    return text().trimmed().isEmpty() || money().has_value();
}

// Example with the default two decimals: an amount for which exactMoneyDecimals gives 3 is shown
// with 3 decimals, and one for which it gives 1 or 2 is shown with 2.
void MoneyEdit::setMoney(std::optional<Money> money)
{
    // More decimals than set are shown rather than hidden: the field holds them.
    const QString shown = money ? money->toDisplayString(std::max(m_decimals, exactMoneyDecimals(*money) > 2
                                                                                  ? exactMoneyDecimals(*money)
                                                                                  : 0))
                                : QString();
    // Identical text is not set again, which leaves the cursor in place.
    if (shown != text())
        setText(shown);
}

void MoneyEdit::reformat()
{
    // Unreadable text is left as typed so the user can correct it.
    if (const auto m = money())
        setMoney(*m);
}

void MoneyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    reformat();
}

} // namespace qel
