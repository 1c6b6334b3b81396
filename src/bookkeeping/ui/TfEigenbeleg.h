#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;
class TfrmOkCancel;
struct OwnVoucher;

// "Eigenbelg": a self-made voucher for a payment without a receipt, printed with "Drucken".
// The dialog stays open after printing until OK or cancel.
class TfEigenbeleg : public QDialog {
    Q_OBJECT
public:
    explicit TfEigenbeleg(AppContext& context, QWidget* parent = nullptr);

    // The booked account's kind; "E" prints "Einnahme".
    QString Art;

    QLineEdit* EBelegnr() const { return m_voucher; }
    QPlainTextEdit* EV1() const { return m_transaction; }
    MoneyEdit* EBetrag() const { return m_amount; }
    QPlainTextEdit* EEmpf() const { return m_recipient; }
    QComboBox* EGrund() const { return m_reason; }
    DateEdit* EDatum() const { return m_date; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

    OwnVoucher voucher() const;

    // "Drucken"
    void frmOkCancel1btAdditionalClick();

private:
    AppContext& m_context;
    QLineEdit* m_voucher = nullptr;
    QPlainTextEdit* m_transaction = nullptr;
    MoneyEdit* m_amount = nullptr;
    QPlainTextEdit* m_recipient = nullptr;
    QComboBox* m_reason = nullptr;
    DateEdit* m_date = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
