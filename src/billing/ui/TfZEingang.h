#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/payments/PaymentPlan.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;
class TSQLComboBox;

// "Zahlungseingang": one payment received on one invoice. From the amount, the invoice's sum
// and its open amount it settles what the payment is (exact, overpaid, partial, paid back, fees
// only), asks what it needs (overpayment account, the split), then records the payment in the
// invoice and books it into the client's bookkeeping. Closes with OK when the payment is in the
// invoice.
class TfZEingang : public QDialog {
    Q_OBJECT
public:
    TfZEingang(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent = nullptr);

    QString bem;
    QDate LastDatum;   // the date entered last in this invoice form; preset when valid

    QLineEdit* ERENR() const { return m_renr; }
    QLineEdit* ENAME() const { return m_name; }
    QLineEdit* ERSumme() const { return m_sum; }
    QLineEdit* ERBetrag() const { return m_open; }
    MoneyEdit* EZBETRAG() const { return m_payment; }
    DateEdit* EZDatum() const { return m_date; }
    TSQLComboBox* GKBox() const { return m_moneyAccount; }
    QCheckBox* Steuerbox() const { return m_tax; }
    QLineEdit* eMG1() const { return m_fee1; }
    QLineEdit* EMG2() const { return m_fee2; }
    QCheckBox* cbMGBuch() const { return m_bookFees; }
    const PaymentInvoice& invoice() const { return m_invoice; }
    // The voucher number of the last booking, empty when none.
    const QString& voucher() const { return m_voucher; }

public slots:
    void FormActivate();
    // Chooses the money account of the list by its number (as the user picks it).
    void chooseMoneyAccount(const QString& account);
    void QuittungClick();
    void BemerkungClick();
    // "Buchen": true when the payment was recorded (the dialog is then accepted).
    bool BuchenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString moneyAccount() const;
    // The invoice's total, open amount and open fees as last read.
    void showOpenAmounts();
    void moneyAccountChosen(int index);
    bool pickOverAccount(QString& account);
    bool runSplit(const PaymentSettlement& settlement, QList<SplitRow>& shares, QString& voucher, bool byHand);

    AppContext& m_context;
    InvoiceLevel m_level;
    qint64 m_idRe;
    PaymentInvoice m_invoice;
    QString m_lastMoneyAccount;
    QString m_voucher;
    bool m_activated = false;
    // The split typed for a booking that was then refused, and the amount it split.
    QList<SplitRow> m_keptShares;
    Money m_keptSharesFor;

    QLineEdit* m_renr = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sum = nullptr;
    QLineEdit* m_open = nullptr;
    MoneyEdit* m_payment = nullptr;
    DateEdit* m_date = nullptr;
    TSQLComboBox* m_moneyAccount = nullptr;
    QCheckBox* m_tax = nullptr;
    QLineEdit* m_fee1 = nullptr;
    QLineEdit* m_fee2 = nullptr;
    QCheckBox* m_bookFees = nullptr;
};

} // namespace qel
