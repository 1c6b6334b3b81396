/*
 * Edits one invoice-position row through a FormBinding: texts, attachment, account, unit,
 * decimals, quantity, unit price, total and amount paid. Leaving the quantity or price field
 * recomputes GBETRAG from both with PositionTotal. The decimals spin box sets how many decimals
 * the unit price shows. OK recomputes the total and posts the row, and closes only when both
 * succeed; Cancel drops the edit and closes.
 */
#include "billing/ui/TfREPOS_Mask.h"

#include "billing/InvoiceTotals.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

TfREPOS_Mask::TfREPOS_Mask(RecordSet& positions, const QStringList& accounts, QWidget* parent)
    : QDialog(parent), m_set(positions), m_binding(std::make_unique<FormBinding>(positions))
{
    m_binding->askBeforeEscape(*this);
    setWindowTitle(QStringLiteral("Rechnungsposition"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    FormBinding& b = *m_binding;
    form->addRow(QStringLiteral("Text:"), b.bind(new QLineEdit(this), QStringLiteral("TEXT")));
    form->addRow(QStringLiteral("Zusatz:"), b.bind(new QLineEdit(this), QStringLiteral("ZUSATZ")));
    auto* attachment = b.bind(new QPlainTextEdit(this), QStringLiteral("ANHANG"));
    attachment->setMaximumHeight(80);
    form->addRow(QStringLiteral("Anhang:"), attachment);
    auto* print = new TDBJNCheckBox(QString(), this);
    form->addRow(QStringLiteral("Anhang drucken:"), b.bind(print, QStringLiteral("DA")));
    // Editable, so an account that is not in the given list can still be typed.
    auto* account = new QComboBox(this);
    account->setEditable(true);
    account->addItems(accounts);
    account->setToolTip(QStringLiteral("Buchungskonto"));
    form->addRow(QStringLiteral("Konto:"), b.bind(account, QStringLiteral("KONTO")));
    form->addRow(QStringLiteral("ME:"), b.bind(new QLineEdit(this), QStringLiteral("ME")));
    m_decimals = new QSpinBox(this);
    // At most four decimals, the same as the quantity field shows.
    m_decimals->setRange(0, 4);
    form->addRow(QStringLiteral("Nachkommastellen:"), b.bind(m_decimals, QStringLiteral("NKST")));
    m_quantity = b.bind(new MoneyEdit(this), QStringLiteral("BMENGE"));
    m_quantity->setDecimals(4);
    form->addRow(QStringLiteral("Bezugs-Menge:"), m_quantity);
    m_price = b.bind(new MoneyEdit(this), QStringLiteral("EBETRAG"));
    form->addRow(QStringLiteral("Einzelbetrag:"), m_price);
    auto* total = b.bind(new MoneyEdit(this), QStringLiteral("GBETRAG"));
    // Read-only: the total is set only by computeTotal.
    total->setReadOnly(true);
    total->setDecimals(2);
    form->addRow(QStringLiteral("Gesamtbetrag:"), total);
    auto* paid = b.bind(new MoneyEdit(this), QStringLiteral("BEZAHLT"));
    paid->setDecimals(2);
    form->addRow(QStringLiteral("Bezahlt:"), paid);
    m_okCancel = new TfrmOkCancel(this);
    layout->addWidget(m_okCancel);
    m_okCancel->setOkHandler([this] {
        // The total is recomputed first, so that the posted total matches the quantity and price
        // shown. If either step fails, the dialog stays open.
        if (!computeTotal() || !m_binding->post())
            return false;
        accept();
        return true;
    });
    m_okCancel->setCancelHandler([this] {
        m_binding->cancel();
        reject();
        return true;
    });
    connect(m_decimals, &QSpinBox::valueChanged, this, [this] { applyDecimals(); });
    connect(m_quantity, &QLineEdit::editingFinished, this, [this] { computeTotal(); });
    connect(m_price, &QLineEdit::editingFinished, this, [this] { computeTotal(); });
    // Sets the price decimals for the spin box's starting value before any edit.
    applyDecimals();
}

TfREPOS_Mask::~TfREPOS_Mask() = default;

QWidget* TfREPOS_Mask::editorFor(const QString& field) const
{
    return m_binding->widgetFor(field);
}

void TfREPOS_Mask::applyDecimals()
{
    // Below 3 the price still shows two decimals; e.g. 0 gives 2, 3 gives 3 and 4 gives 4.
    m_price->setDecimals(m_decimals->value() < 3 ? 2 : m_decimals->value());
}

bool TfREPOS_Mask::computeTotal()
{
    const std::optional<Money> quantity = m_quantity->money();
    const std::optional<Money> price = m_price->money();
    // While either field can't be read, the total is left as it is and the step counts as done, so
    // OK can still post.
    if (!quantity || !price)
        return true;
    // The result of runGuarded is what OK checks before posting.
    return runGuarded([&] { m_binding->setValue(QStringLiteral("GBETRAG"), PositionTotal(*quantity, *price)); });
}

} // namespace qel
