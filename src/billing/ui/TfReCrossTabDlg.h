#pragma once

#include "billing/InvoiceCrosstabs.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QRadioButton;

namespace qel {

class DateEdit;
class Prompter;

// "Auswahl Rechnungen für Kreuztabelle": the period (from 1 January of this year to today),
// the invoice date it refers to, the statuses to include (none: all) and whether only sums
// per recipient are wanted. OK refuses a period whose dates are unreadable or reversed.
class TfReCrossTabDlg : public QDialog {
    Q_OBJECT
public:
    // `offerSums`: the check box "Nur Rechnungssummen, keine Einzelrechnung" is shown.
    TfReCrossTabDlg(Prompter& prompter, bool offerSums, QWidget* parent = nullptr);

    InvoiceCrosstabChoice choice() const;

    DateEdit* EVon() const { return m_from; }
    DateEdit* EBis() const { return m_to; }
    QRadioButton* dateButton(const QString& column) const;
    QCheckBox* statusBox(const QString& letter) const;
    QCheckBox* cbAsSumme() const { return m_sums; }

    void done(int result) override;

private:
    Prompter& m_prompter;
    DateEdit* m_from;
    DateEdit* m_to;
    QList<QRadioButton*> m_dates;
    QList<QCheckBox*> m_statuses;
    QCheckBox* m_sums;
};

// Shows the dialog; the choice, or nothing when it was cancelled.
std::optional<InvoiceCrosstabChoice> ChooseInvoiceCrosstab(Prompter& prompter, bool offerSums, QWidget* parent);

} // namespace qel
