#include "bookkeeping/ui/TfAfaDlg.h"

#include "foundation/app/AppContext.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qel {

TfAfaDlg::TfAfaDlg(AppContext& context, const Asset& asset, Money proposal, QWidget* parent)
    : QDialog(parent), m_context(context), m_asset(asset), m_proposal(proposal)
{
    setObjectName(QStringLiteral("TfAfaDlg"));
    setWindowTitle(asset.TEXT.trimmed().isEmpty() ? QStringLiteral("Afa-Werte") : asset.TEXT);
    m_bookValue = new MoneyEdit;
    m_bookValue->setObjectName(QStringLiteral("EBuchwert"));
    m_bookValue->setReadOnly(true);
    m_bookValue->setMoney(asset.SALDO);
    m_amount = new MoneyEdit;
    m_amount->setObjectName(QStringLiteral("EAfa"));
    m_amount->setMoney(proposal);
    m_newValue = new MoneyEdit;
    m_newValue->setObjectName(QStringLiteral("ENeuerBuchwert"));
    m_newValue->setReadOnly(true);
    connect(m_amount, &MoneyEdit::textChanged, this, [this] { showNewValue(); });

    auto* rounding = new QGroupBox(QStringLiteral(" Abschreibungsbetrag: "));
    m_keep = new QRadioButton(QStringLiteral("belassen"));
    m_up = new QRadioButton(QStringLiteral("aufrunden"));
    m_down = new QRadioButton(QStringLiteral("abrunden"));
    m_keep->setChecked(true);
    auto* roundingLayout = new QVBoxLayout(rounding);
    for (QRadioButton* button : {m_keep, m_up, m_down})
        roundingLayout->addWidget(button);
    connect(m_keep, &QRadioButton::clicked, this, [this] { m_amount->setMoney(m_proposal); });
    connect(m_up, &QRadioButton::clicked, this,
            [this] { m_amount->setMoney(std::min(roundedUp(m_proposal), LargestDepreciation(m_asset))); });
    connect(m_down, &QRadioButton::clicked, this, [this] { m_amount->setMoney(roundedDown(m_proposal)); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Buchwert vor AfA (Absetzung für Abnutzung):"), m_bookValue);
    form->addRow(QStringLiteral("Abschreibung:"), m_amount);
    form->addRow(QStringLiteral("Neuer Buchwert:"), m_newValue);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfAfaDlg::OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rounding);
    layout->addWidget(buttons);
    showNewValue();
    context.formScale(*this);
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

Money TfAfaDlg::amount() const
{
    return m_amount->money().value_or(Money());
}

Money TfAfaDlg::roundedUp(Money amount)
{
    const qint64 whole = amount.units() / Money::UnitsPerOne;
    const qint64 fraction = amount.units() % Money::UnitsPerOne;
    return fraction > 0 ? Money::fromInt(whole + 1) : amount;
}

Money TfAfaDlg::roundedDown(Money amount)
{
    return Money::fromInt(amount.units() / Money::UnitsPerOne);
}

void TfAfaDlg::OKClick()
{
    const std::optional<Money> taken = m_amount->money();
    if (!taken)
        return;
    const QString refusal = DepreciationAmountRefusal(m_asset, *taken);
    if (!refusal.isEmpty()) {
        m_context.prompter().error(refusal);
        m_amount->setFocus();
        return;
    }
    accept();
}

void TfAfaDlg::showNewValue()
{
    const std::optional<Money> taken = m_amount->money();
    m_newValue->setMoney(taken ? std::optional<Money>(m_asset.SALDO - *taken) : std::nullopt);
}

} // namespace qel
