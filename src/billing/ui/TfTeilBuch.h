#pragma once

#include "billing/payments/PaymentPlan.h"
#include "billing/payments/SplitShares.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qel {

class AppContext;

// "Teilzahlung": the user distributes a partial payment over the invoice's positions. A share
// is typed, or set by a right click (the open amount) or Alt + right click (the paid amount
// taken back), or "Aufteilen" fills the positions in order. "Buchen" accepts the split when the
// shares add up to the payment exactly; the payment dialog then books it.
class TfTeilBuch : public QDialog {
    Q_OBJECT
public:
    TfTeilBuch(AppContext& context, const PaymentInvoice& invoice, Money payment, QWidget* parent = nullptr);

    QString bem;
    QString sBelegNr;   // typed here when voucher numbers are not drawn automatically
    bool voucherNeeded = true; // false when the payment is recorded without booking

    const QList<SplitRow>& rows() const { return m_rows; }
    Money VerfgWert() const { return m_free; }
    Money Zahlungseingang() const { return m_payment; }
    QTableWidget* Grid() const { return m_grid; }
    QLabel* freeLabel() const { return m_freeLabel; }

    // Shares of an earlier split of the same payment that the booking then refused: each row of
    // the same position, total and paid amount takes its share again.
    void presetShares(const QList<SplitRow>& earlier);

public slots:
    // A share typed into the row's "ZAHLUNG" cell.
    void setShare(int row, const Money& typed);
    void rightClick(int row, bool alt);
    void AufteilenClick();
    void BemerkungClick();
    // True (and the dialog accepted) when the split is complete and a voucher number is at hand.
    bool BuchenClick();

private:
    void fillGrid();
    void showRow(int row);
    void showFree();
    void cellEdited(int row, int column);

    AppContext& m_context;
    Money m_payment;
    Money m_free;
    QList<SplitRow> m_rows;
    QList<PaymentPosition> m_positions;
    QTableWidget* m_grid = nullptr;
    QLabel* m_freeLabel = nullptr;
    bool m_filling = false;
};

} // namespace qel
