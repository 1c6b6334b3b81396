#pragma once

#include "foundation/core/Money.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qel {

class AppContext;

// "Quittung": amount, amount in words, payer, purpose and date of a cash receipt, printed with
// the definition "QUITTUNG". Typing an amount ("1.234,50 €") spells it.
class TfQuittung : public QDialog {
    Q_OBJECT
public:
    explicit TfQuittung(AppContext& context, QWidget* parent = nullptr);

    Money betrag;
    QString von;
    QString fuer;

    QLineEdit* EBetrag() const { return m_amount; }
    QLineEdit* EWorte() const { return m_words; }
    QLineEdit* Evon() const { return m_from; }
    QLineEdit* EFuer() const { return m_for; }
    QLineEdit* EDatum() const { return m_date; }
    QLabel* amountHint() const { return m_hint; }

public slots:
    void FormActivate();
    void EBetragChange();
    void Drucken();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString currency() const;

    AppContext& m_context;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_words = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_for = nullptr;
    QLineEdit* m_date = nullptr;
    QLabel* m_hint = nullptr;
    bool m_activated = false;
};

// Opens the receipt for a payment (the payment dialog's "Quittung").
void OpenReceipt(AppContext& context, const Money& amount, const QString& payer, const QString& purpose,
                 QWidget* parent = nullptr);

} // namespace qel
