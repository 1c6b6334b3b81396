#pragma once

#include "billing/ui/InvoiceForm.h"

namespace qel {

// "Rechnung an Mitglied": one invoice of a club to a member.
class TfRechnungMG : public InvoiceForm {
    Q_OBJECT
public:
    TfRechnungMG(AppContext& context, qint64 idRe, QWidget* parent = nullptr);
};

// "Rechnung Verein": one invoice of the federation to a club, with the club's active board
// members to take as the recipient ("Auswahl:").
class TfRechnungVE : public InvoiceForm {
    Q_OBJECT
public:
    TfRechnungVE(AppContext& context, qint64 idRe, QWidget* parent = nullptr);

    QComboBox* VSTBox() const { return m_board; }
    // Copies the chosen board member into the header as the recipient.
    void chooseBoardMember(int index);

protected:
    void addRecipientExtras(QFormLayout& form) override;
    // The board box lists the chosen club's board.
    void recipientChosen() override { fillBoard(); }

private:
    void fillBoard();

    QComboBox* m_board = nullptr;
    QList<QStringList> m_boardRows; // ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT
};

// Opens the form of the invoice's level modally; true when it was left with OK.
bool openInvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent);

} // namespace qel
