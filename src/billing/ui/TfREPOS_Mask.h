#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QSpinBox;

namespace qel {

class AppContext;
class FormBinding;
class MoneyEdit;
class RecordSet;
class TfrmOkCancel;

// The position dialog "Rechnungsposition" on the current row of an invoice's positions:
// text, addition, attachment, account, unit, decimals, quantity, unit price, total and the
// amount paid. The total is the quantity times the unit price rounded to cents; the unit
// price shows as many decimals as the position has. OK posts the row.
class TfREPOS_Mask : public QDialog {
    Q_OBJECT
public:
    // `accounts`: the income and expense accounts offered (empty: the account is typed).
    TfREPOS_Mask(RecordSet& positions, const QStringList& accounts, QWidget* parent = nullptr);
    ~TfREPOS_Mask() override;

    FormBinding& binding() const { return *m_binding; }
    QWidget* editorFor(const QString& field) const;
    TfrmOkCancel* okCancel() const { return m_okCancel; }

private:
    void applyDecimals();
    // False, with the message shown, when quantity times price lies outside the range.
    bool computeTotal();

    RecordSet& m_set;
    std::unique_ptr<FormBinding> m_binding;
    MoneyEdit* m_price = nullptr;
    MoneyEdit* m_quantity = nullptr;
    QSpinBox* m_decimals = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
