#pragma once

#include "billing/InvoiceLevel.h"
#include "foundation/forms/RecordForm.h"

#include <QDate>

#include <functional>
#include <memory>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace qel {

class MoneyEdit;
class TfREPOS_Mask;
class TfrTabG;

// One invoice with its positions: the member invoice "Rechnung an Mitglied" (TfRechnungMG)
// and the club invoice "Rechnung Verein" (TfRechnungVE) share this form. The header is read
// by its key and edited here; OK saves it. Positions are added, edited in the position
// dialog, deleted and moved while money has not come in; each change saves the position and
// recomputes the totals. The state is shown, not chosen: states change through the list's
// checked commands. The form binds the header row of a hidden grid of its own; it has no pages.
class InvoiceForm : public RecordForm {
    Q_OBJECT
public:
    // Runs the position dialog; the program shows it modally, tests answer it.
    using PositionDialogRunner = std::function<int(TfREPOS_Mask&)>;

    ~InvoiceForm() override;

    InvoiceLevel level() const { return m_level; }
    qint64 aIDRE() const { return m_idRe; }
    TfrTabG* frTabRePos() const { return m_positions; }
    QLabel* recipientName() const { return m_recipient; }
    QLabel* stateLabel() const { return m_state; }
    QPushButton* feeButton(int reminder) const { return reminder == 2 ? m_fee2 : m_fee1; }
    QPushButton* paymentButton() const { return m_payment; }
    QPushButton* recipientButton() const { return m_chooseRecipient; }
    bool positionsReadOnly() const { return m_positionsReadOnly; }
    void setPositionDialogRunner(PositionDialogRunner runner) { m_runDialog = std::move(runner); }

public slots:
    // Recomputes SUMME, OSUMME and the paid state from the positions and fees.
    bool recomputeTotals();
    void removeFee(int reminder);
    void newPosition();
    void editPosition();
    void deletePosition();
    void movePosition(int direction);
    // "Empfänger auswählen": an invoice without recipient gets a member of its club (a club,
    // for the federation's invoices) with address and payment kind and mode.
    void chooseRecipient();
    // "Zahlungseingang": the payment dialog on this invoice, then the invoice read again.
    void paymentReceived();

protected:
    InvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent);
    // The level's own additions below the recipient group (the club invoice's board box).
    virtual void addRecipientExtras(QFormLayout&) {}
    // After "Empfänger auswählen" wrote a recipient into the header.
    virtual void recipientChosen() {}
    // Reads the header and positions and applies the activation rules.
    void activate();

private:
    InvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, std::unique_ptr<TfrTabG> header, QWidget* parent);
    void buildUi();
    // OK: requires an invoice number, writes the positions, the totals and the header.
    bool okSteps();
    void applyRules();
    void loadRecipientName();
    bool saveHeader();
    void reloadHeader();
    int runPositionDialog();

    InvoiceLevel m_level;
    qint64 m_idRe;
    TfrTabG* m_header = nullptr;
    TfrTabG* m_positions = nullptr;
    QLabel* m_recipient = nullptr;
    QLabel* m_state = nullptr;
    MoneyEdit* m_feeEdit1 = nullptr;
    MoneyEdit* m_feeEdit2 = nullptr;
    QWidget* m_feeDate1 = nullptr;
    QWidget* m_feeDate2 = nullptr;
    QPushButton* m_fee1 = nullptr;
    QPushButton* m_fee2 = nullptr;
    QPushButton* m_payment = nullptr;
    QPushButton* m_chooseRecipient = nullptr;
    QPushButton* m_totals = nullptr;
    PositionDialogRunner m_runDialog;
    bool m_positionsReadOnly = false;
    QDate m_lastPaymentDate; // LastDatum: the payment date entered last while the form is open
};

} // namespace qel
