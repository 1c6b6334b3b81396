/*
 * Builds the dialog that picks the invoices for a crosstab: a period, one date column as radio
 * buttons, the statuses as check boxes and an optional sums-only box. Each button's object name
 * carries its key, so dateButton(), statusBox() and choice() all work by object name rather than
 * caption. done() checks the period before an OK closes the dialog, and ChooseInvoiceCrosstab()
 * runs it modally and returns choice() only on OK.
 */
#include "billing/ui/TfReCrossTabDlg.h"

#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/ReadableInput.h"
#include "foundation/widgets/dialogs/DialogLayout.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Pairs the key a button stores as its object name with the caption the user sees.
struct Named {
    const char* key;
    const char* caption;
};

// The keys are invoice date columns; choice() passes the checked one on as dateField.
const Named DateColumns[] = {{"DRUCKDATUM", "Druckdatum"}, {"ZAHLZIEL", "Zahlungsziel"}, {"DATUM", "Rechnungsdatum"}};
// The status letters; choice() collects the checked ones into statuses.
const Named Statuses[] = {{"E", "E (Entwurf)"}, {"O", "O (Offen)"}, {"B", "B (Bezahlt)"}, {"S", "S (Storniert)"}};

} // namespace

TfReCrossTabDlg::TfReCrossTabDlg(Prompter& prompter, bool offerSums, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_from(new DateEdit(this)), m_to(new DateEdit(this))
{
    setWindowTitle(QStringLiteral("Auswahl Rechnungen für Kreuztabelle"));
    setObjectName(QStringLiteral("fReCrossTabDlg"));
    m_from->setObjectName(QStringLiteral("EVon"));
    m_to->setObjectName(QStringLiteral("EBis"));
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), 1, 1));
    m_to->setDate(today);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum:"), this));
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("von:"), this));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("bis:"), this));
    period->addWidget(m_to);
    layout->addLayout(period);

    auto* dates = new QGroupBox(QStringLiteral("Zeitraum bezieht sich auf"), this);
    auto* datesLayout = new QVBoxLayout(dates);
    for (const Named& d : DateColumns) {
        auto* button = new QRadioButton(QString::fromUtf8(d.caption), dates);
        button->setObjectName(QString::fromLatin1(d.key));
        datesLayout->addWidget(button);
        m_dates << button;
    }
    // With no saved choice the print date column, the first entry, is preselected, so choice()
    // always has a date field.
    m_dates.first()->setChecked(true);
    layout->addWidget(dates);

    auto* statuses = new QGroupBox(QStringLiteral("Rechnungen mit folgendem Status einbeziehen:"), this);
    auto* statusLayout = new QVBoxLayout(statuses);
    // No status box starts checked.
    for (const Named& s : Statuses) {
        auto* box = new QCheckBox(QString::fromUtf8(s.caption), statuses);
        box->setObjectName(QString::fromLatin1(s.key));
        statusLayout->addWidget(box);
        m_statuses << box;
    }
    layout->addWidget(statuses);

    m_sums = new QCheckBox(QStringLiteral("Nur Rechnungssummen, keine Einzelrechnung"), this);
    m_sums->setObjectName(QStringLiteral("cbAsSumme"));
    m_sums->setVisible(offerSums);
    layout->addWidget(m_sums);
    layout->addWidget(okCancelButtons(this));
    // A fixed size lets the dialog shrink again when the sums box is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Looks the button up by its key; a key not in DateColumns gives nullptr.
QRadioButton* TfReCrossTabDlg::dateButton(const QString& column) const
{
    for (QRadioButton* b : m_dates)
        if (b->objectName() == column)
            return b;
    return nullptr;
}

QCheckBox* TfReCrossTabDlg::statusBox(const QString& letter) const
{
    for (QCheckBox* b : m_statuses)
        if (b->objectName() == letter)
            return b;
    return nullptr;
}

InvoiceCrosstabChoice TfReCrossTabDlg::choice() const
{
    InvoiceCrosstabChoice c;
    c.from = m_from->date();
    c.to = m_to->date();
    // The radio buttons share one parent group box and so are exclusive; at most one sets
    // dateField.
    for (QRadioButton* b : m_dates)
        if (b->isChecked())
            c.dateField = b->objectName();
    for (QCheckBox* b : m_statuses)
        if (b->isChecked())
            c.statuses << b->objectName();
    // A hidden box counts as unchecked, so sumsOnly stays false when the caller did not offer
    // sums.
    c.sumsOnly = !m_sums->isHidden() && m_sums->isChecked();
    return c;
}

void TfReCrossTabDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // An unreadable date keeps the dialog open; InputReadable is given both edits.
        if (!InputReadable(m_prompter, {m_from, m_to}))
            return;
        // Only two valid dates are compared, so an empty date never counts as reversed; from 1
        // March to 1 February is refused and the focus goes to "von".
        if (m_from->date().isValid() && m_to->date().isValid() && m_from->date() > m_to->date()) {
            m_prompter.error(QStringLiteral("Das Datum \"von\" liegt nach dem Datum \"bis\"."));
            m_from->setFocus();
            return;
        }
    }
    // Cancel and an accepted, checked period both close here.
    QDialog::done(result);
}

std::optional<InvoiceCrosstabChoice> ChooseInvoiceCrosstab(Prompter& prompter, bool offerSums, QWidget* parent)
{
    TfReCrossTabDlg dialog(prompter, offerSums, parent);
    // Cancelling gives std::nullopt and the choice is never read.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace qel
